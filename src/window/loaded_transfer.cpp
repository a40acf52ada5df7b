#include "window/loaded_transfer.h"

#include "base/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {
using CreateTransfer = InternetTransfer *(*)(const char *userAgent) noexcept;
}

// Beside the program, then where the install rules put it; in the build
// tree the module lies in the same place relative to every program.
QStringList LoadedTransfer::moduleCandidates()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    return {programDir.filePath(QLatin1String(kModuleName)),
            QDir::cleanPath(programDir.filePath(QStringLiteral(TOBRIN_MODULE_DIR_FROM_BIN "/") +
                                                QLatin1String(kModuleName)))};
}

LoadedTransfer::LoadedTransfer(QByteArray userAgent, QStringList candidates, QObject *parent)
    : InternetTransfer(parent), userAgent_(std::move(userAgent)), candidates_(std::move(candidates))
{
}

// The module itself stays loaded until the program ends.
LoadedTransfer::~LoadedTransfer()
{
    if (preloader_.joinable())
        preloader_.join();
}

void LoadedTransfer::preload()
{
    if (component_ || preloader_.joinable())
        return;
    preloader_ = std::thread([candidates = candidates_] {
        for (const QString &path : candidates) {
            QLibrary library(path);
            if (QFileInfo::exists(path) && library.load())
                return;  // and stays loaded: the library object does not unload it
        }
    });
}

bool LoadedTransfer::load()
{
    if (component_)
        return true;
    if (preloader_.joinable())
        preloader_.join();
    QStringList reasons;
    for (const QString &path : candidates_) {
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        const auto create = reinterpret_cast<CreateTransfer>(library.resolve("tobrin_create_transfer"));
        if (!create) {
            reasons << library.errorString();
            continue;
        }
        component_.reset(create(userAgent_.constData()));
        if (!component_) {
            reasons << QStringLiteral("%1 ließ sich nicht starten").arg(path);
            continue;
        }
        component_->setParent(nullptr);
        connect(component_.get(), &InternetTransfer::StateChanged, this, &InternetTransfer::StateChanged);
        return true;
    }
    if (reasons.isEmpty())
        reasons << QStringLiteral("%1 wurde nicht gefunden").arg(QLatin1String(kModuleName));
    loadFailure_ = QStringLiteral("Die Übertragungskomponente ließ sich nicht laden: ") + reasons.join(QStringLiteral("; "));
    return false;
}

void LoadedTransfer::Execute(const QString &url, const QString &operation)
{
    ++requests_;
    if (load()) {
        component_->Execute(url, operation);
        return;
    }
    refuse();
}

void LoadedTransfer::ExecuteRange(const QString &url, const RangeRequest &range)
{
    ++requests_;
    if (load()) {
        component_->ExecuteRange(url, range);
        return;
    }
    refuse();
}

std::optional<QString> LoadedTransfer::RangeRefused() const
{
    return component_ ? component_->RangeRefused() : InternetTransfer::RangeRefused();
}

QString LoadedTransfer::ResponseScheme() const
{
    return component_ ? component_->ResponseScheme() : QString();
}

void LoadedTransfer::refuse()
{
    // Refused like a request that fails at once: reported queued, never
    // from inside Execute.
    QMetaObject::invokeMethod(
        this,
        [this, request = requests_] {
            if (request == requests_)
                Q_EMIT StateChanged(icError);
        },
        Qt::QueuedConnection);
}

void LoadedTransfer::Cancel()
{
    // Without the module the only request is one that has failed already;
    // its failure report is the answer.
    if (component_)
        component_->Cancel();
}

std::optional<QString> LoadedTransfer::GetHeader(const QString &name)
{
    return component_ ? component_->GetHeader(name) : std::nullopt;
}

BodyBytes LoadedTransfer::GetChunk(int maxBytes)
{
    if (!component_)
        throw Failure(loadFailure_);
    return component_->GetChunk(maxBytes);
}

QString LoadedTransfer::ResponseInfo() const
{
    return component_ ? component_->ResponseInfo() : loadFailure_;
}
