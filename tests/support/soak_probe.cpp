/*
 * Stands between the download logic and the real transfer component, forwarding calls down and
 * state reports up. The observer hears of requests and states before they are passed on, and of
 * chunks once the inner call has returned or thrown.
 */
#include "support/soak_probe.h"

SoakProbe::SoakProbe(std::unique_ptr<InternetTransfer> inner, SoakObserver &observer)
    : inner_(std::move(inner)), observer_(observer)
{
    connect(inner_.get(), &InternetTransfer::StateChanged, this, [this](int state) {
        observer_.reporting(state);
        Q_EMIT StateChanged(state);
    });
}

SoakProbe::~SoakProbe() = default;

void SoakProbe::Execute(const QString &url, const QString &operation)
{
    // The marker is the probe's own Tag(), as the download logic sees only the probe; it is not
    // copied to the inner component.
    observer_.executed(url, Tag());
    inner_->Execute(url, operation);
}

void SoakProbe::Cancel()
{
    ++cancels_;
    inner_->Cancel();
}

std::optional<QString> SoakProbe::GetHeader(const QString &name)
{
    return inner_->GetHeader(name);
}

BodyBytes SoakProbe::GetChunk(int maxBytes)
{
    try {
        BodyBytes bytes = inner_->GetChunk(maxBytes);
        observer_.handedOut(bytes);
        return bytes;
    } catch (...) {
        observer_.chunkFailed();
        // Rethrown unchanged, so that the download logic meets the same failure as without the
        // probe.
        throw;
    }
}

QString SoakProbe::ResponseInfo() const
{
    return inner_->ResponseInfo();
}
