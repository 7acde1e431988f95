// The facade's writes to the master: table operations and order writes, each
// with its demo branch.
#include "ZelvoSatelliteClient.h"

QCoro::Task<std::optional<QJsonObject>> ZelvoSatelliteClient::_postCurrentLink(RpcRequest request) {
    Self self(this);
    if (_disposed) co_return std::nullopt;
    const quint64 generation = _session->linkGeneration();
    QJsonObject result =
        co_await _postRpc(std::move(request.path), std::move(request.body),
                          RpcOptions{.idempotencyKey = std::move(request.idempotencyKey),
                                     .queueOnNetworkFailure = request.queueOnNetworkFailure});
    if (!self || self->_disposed) co_return std::nullopt;
    if (_session->linkGeneration() != generation) co_return std::nullopt;
    co_return result;
}
