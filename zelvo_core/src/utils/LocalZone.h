#pragma once

// Local time as this process reads it. With TZ unset, glibc checks the zone
// file again at every local-time conversion (a stat for each mktime and
// localtime, and Qt converts on every read of a local QDateTime's instant or
// offset): a snapshot's dates cost hundreds of system calls. Naming the
// system's own zone file in TZ has it read once, with the same zone and the
// same results; Qt takes ":/etc/localtime" as the system zone as well.
namespace LocalZone {

// Call first in main, before any thread starts. Sets TZ to the system's zone
// file when TZ is unset and that file exists (Linux only); a TZ already set
// is left as it is. True when it set TZ.
bool pinSystemZone();

} // namespace LocalZone
