// Placeholder until the libcurl component lands.
#include "platform/curl_transfer.h"
#include "platform/failure.h"

// The state's one value is the request time-out, which starts at kDefaultRequestTimeout;
// setRequestTimeout stores its argument unchanged and requestTimeout returns it.
struct CurlTransfer::State {
    std::chrono::milliseconds timeout{kDefaultRequestTimeout};
};
CurlTransfer::CurlTransfer(QObject *parent) : InternetTransfer(parent), d_(std::make_unique<State>()) {}
// Defaulted here, below State, because destroying the pointer made with make_unique needs the
// complete type.
CurlTransfer::~CurlTransfer() = default;
void CurlTransfer::Execute(const QString &, const QString &) {}
void CurlTransfer::Cancel() {}
std::optional<QString> CurlTransfer::GetHeader(const QString &) { return std::nullopt; }
QByteArray CurlTransfer::GetChunk(int) { throw Failure(QStringLiteral("not yet")); }
QString CurlTransfer::ResponseInfo() const { return {}; }
void CurlTransfer::setRequestTimeout(std::chrono::milliseconds t) { d_->timeout = t; }
std::chrono::milliseconds CurlTransfer::requestTimeout() const { return d_->timeout; }
