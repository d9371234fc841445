// Built with QT_NO_KEYWORDS: GIO's headers use "signals" as a field name.
#include "platform/Shell.h"
#include "platform/Replaceable.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <memory>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

template <typename T>
struct TGObjectDeleter {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using TGObject = std::unique_ptr<T, TGObjectDeleter<T>>;

struct TGErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using TGError = std::unique_ptr<GError, TGErrorDeleter>;

// The class registration has no counterpart here; the only key the program
// reads, the icon of the HTML document class, names the browser, and what
// names the browser on this desktop is the desktop entry that handles http
// addresses. GIO reads that choice from mimeapps.list in this process, with
// no helper program started.
class TDesktopRegistry final : public IRegistry {
public:
    std::optional<QByteArray> QueryDefaultValue(const QString& key) override
    {
        if (key.compare(QStringLiteral("htmlfile\\DefaultIcon"), Qt::CaseInsensitive) != 0) {
            return std::nullopt;
        }
        const TGObject<GAppInfo> handler(g_app_info_get_default_for_uri_scheme("http"));
        if (!handler || !G_IS_DESKTOP_APP_INFO(handler.get())) {
            return std::nullopt;
        }
        const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(handler.get()));
        if (file == nullptr || *file == '\0') {
            return std::nullopt;
        }
        return QByteArray(file) + ",0";
    }
};

class TDesktopShell final : public IShell {
public:
    int Open(QWidget* /*parent*/, const QString& file, const QString& parameters) override
    {
        const QFileInfo info(file);
        if (info.isAbsolute() && file.endsWith(QLatin1String(".desktop"))) {
            return LaunchEntry(file, parameters);
        }
        if (info.isFile() && info.isExecutable()) {
            return QProcess::startDetached(file, QProcess::splitCommand(parameters)) ? ShellOpened : ShellFileNotFound;
        }
        QByteArray uri;
        if (info.isAbsolute()) {
            if (!info.exists()) {
                return ShellFileNotFound;
            }
            uri = QUrl::fromLocalFile(file).toEncoded();
        } else {
            uri = file.toUtf8();
            // A bare word is neither a program found here nor an address;
            // handing it on would only open a search for it.
            if (g_uri_peek_scheme(uri.constData()) == nullptr) {
                return ShellFileNotFound;
            }
        }
        const TGObject<GAppLaunchContext> context(g_app_launch_context_new());
        GError* error = nullptr;
        const bool launched = g_app_info_launch_default_for_uri(uri.constData(), context.get(), &error);
        const TGError failure(error);
        return launched ? ShellOpened : ShellNoAssociation;
    }

private:
    // The desktop's own launcher: field codes, env, Flatpak and snap wrappers
    // and D-Bus activation are handled as the desktop handles them.
    static int LaunchEntry(const QString& entryFile, const QString& address)
    {
        const QByteArray path = QFile::encodeName(entryFile);
        const TGObject<GDesktopAppInfo> entry(g_desktop_app_info_new_from_filename(path.constData()));
        if (!entry) {
            return ShellFileNotFound;
        }
        const QByteArray uri = address.toUtf8();
        GList uris{const_cast<char*>(uri.constData()), nullptr, nullptr};
        const TGObject<GAppLaunchContext> context(g_app_launch_context_new());
        GError* error = nullptr;
        const bool launched =
            g_app_info_launch_uris(G_APP_INFO(entry.get()), address.isEmpty() ? nullptr : &uris, context.get(), &error);
        const TGError failure(error);
        return launched ? ShellOpened : ShellFileNotFound;
    }
};

TDesktopRegistry desktopRegistry;
TDesktopShell desktopShell;
TReplaceable<IRegistry> registryService(desktopRegistry);
TReplaceable<IShell> shellService(desktopShell);

} // namespace

IRegistry& Registry()
{
    return registryService.Get();
}

IRegistry* SetRegistry(IRegistry* registry)
{
    return registryService.Set(registry);
}

IShell& Shell()
{
    return shellService.Get();
}

IShell* SetShell(IShell* shell)
{
    return shellService.Set(shell);
}
