#pragma once

// The fault suite of the request path, the offline outbox and the writes of the client as a whole, against
// a fake master that applies each write once per idempotency key. The request path's scenarios are in
// tst_outboxfaults.cpp, the client's in ClientFaultScenarios.cpp; every scenario adds to one set of totals,
// printed at the end.

#include <QObject>

class TestOutboxFaults : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void cleanupTestCase();

    // ---- The request path and the outbox ----
    void masterDownDuringWrites();
    void serverErrors();
    void timeOutAfterApplied();
    void restartWithFullOutbox();
    void moreWritesThanTheOutboxHolds();
    void lineListsOfOneTable_data();
    void lineListsOfOneTable();
    void storeRefusingTheGrownOutboxThenARestart();
    void refusedOnReplay_data();
    void refusedOnReplay();
    void refusedLeaseOnReplay();
    void unreadableAnswerPauses();
    void replayGuards_data();
    void replayGuards();
    void mediaBodyPastTheCapBesideAWrite();

    // ---- The client as a whole ----
    void clientRestartedWithFullOutbox();
    void failoverToTheStandby();
    void answersAfterAReconnectToTheSameMaster();
    void serverErrorWhileTheLinkStaysUp();
    void liveWriteBehindTheReplay();
    void supersededRetryLeavesTheChosenMaster();
    void lateAnswerWithAnOlderTabVersion();
    void supervisorCheckWhoseAnswerWasDropped();
};
