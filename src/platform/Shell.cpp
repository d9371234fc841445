// Built with QT_NO_KEYWORDS: GIO's headers use "signals" as a field name.
#include "platform/Shell.h"
#include "platform/Replaceable.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <dlfcn.h>
#include <memory>
#include <optional>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

// GIO is loaded at the first look-up or launch rather than linked: it brings
// half a dozen libraries whose loading and set-up would otherwise delay the
// first frame of every start for a click that may never come.
struct TGio {
    decltype(&g_app_info_get_default_for_uri_scheme) appInfoGetDefaultForUriScheme = nullptr;
    decltype(&g_app_info_launch_uris) appInfoLaunchUris = nullptr;
    decltype(&g_app_info_launch_default_for_uri) appInfoLaunchDefaultForUri = nullptr;
    decltype(&g_app_launch_context_new) appLaunchContextNew = nullptr;
    decltype(&g_desktop_app_info_get_type) desktopAppInfoGetType = nullptr;
    decltype(&g_desktop_app_info_get_filename) desktopAppInfoGetFilename = nullptr;
    decltype(&g_desktop_app_info_new_from_filename) desktopAppInfoNewFromFilename = nullptr;
    decltype(&g_type_check_instance_is_a) typeCheckInstanceIsA = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
};

template <typename TFunction>
bool Resolve(void* library, const char* name, TFunction& function)
{
    function = reinterpret_cast<TFunction>(dlsym(library, name));
    return function != nullptr;
}

std::optional<TGio> LoadGio()
{
    // Kept loaded for the rest of the run: GIO cannot be unloaded safely.
    void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    TGio gio;
    const bool complete = Resolve(library, "g_app_info_get_default_for_uri_scheme", gio.appInfoGetDefaultForUriScheme)
                          && Resolve(library, "g_app_info_launch_uris", gio.appInfoLaunchUris)
                          && Resolve(library, "g_app_info_launch_default_for_uri", gio.appInfoLaunchDefaultForUri)
                          && Resolve(library, "g_app_launch_context_new", gio.appLaunchContextNew)
                          && Resolve(library, "g_desktop_app_info_get_type", gio.desktopAppInfoGetType)
                          && Resolve(library, "g_desktop_app_info_get_filename", gio.desktopAppInfoGetFilename)
                          && Resolve(library, "g_desktop_app_info_new_from_filename", gio.desktopAppInfoNewFromFilename)
                          && Resolve(library, "g_type_check_instance_is_a", gio.typeCheckInstanceIsA)
                          && Resolve(library, "g_object_unref", gio.objectUnref)
                          && Resolve(library, "g_error_free", gio.errorFree);
    if (!complete) {
        return std::nullopt;
    }
    return gio;
}

// The desktop library, or nullptr where it cannot be loaded.
const TGio* Gio()
{
    static const std::optional<TGio> gio = LoadGio();
    return gio ? &*gio : nullptr;
}

// Owns one reference to a GObject.
template <typename T>
class TGObject {
public:
    TGObject(const TGio& gio, T* object) : library(gio), owned(object) {}
    ~TGObject()
    {
        if (owned != nullptr) {
            library.objectUnref(owned);
        }
    }
    TGObject(const TGObject&) = delete;
    TGObject& operator=(const TGObject&) = delete;

    T* get() const { return owned; }
    explicit operator bool() const { return owned != nullptr; }

private:
    const TGio& library;
    T* owned;
};

// Frees the error a GIO call may leave.
class TGError {
public:
    explicit TGError(const TGio& gio) : library(gio) {}
    ~TGError()
    {
        if (error != nullptr) {
            library.errorFree(error);
        }
    }
    TGError(const TGError&) = delete;
    TGError& operator=(const TGError&) = delete;

    GError** Out() { return &error; }

private:
    const TGio& library;
    GError* error = nullptr;
};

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
        const TGio* gio = Gio();
        if (gio == nullptr) {
            return std::nullopt;
        }
        const TGObject<GAppInfo> handler(*gio, gio->appInfoGetDefaultForUriScheme("http"));
        if (!handler
            || gio->typeCheckInstanceIsA(reinterpret_cast<GTypeInstance*>(handler.get()), gio->desktopAppInfoGetType())
                   == 0) {
            return std::nullopt;
        }
        const char* file = gio->desktopAppInfoGetFilename(reinterpret_cast<GDesktopAppInfo*>(handler.get()));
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
            if (!QUrl(file, QUrl::StrictMode).isValid() || QUrl(file).scheme().isEmpty()) {
                return ShellFileNotFound;
            }
        }
        const TGio* gio = Gio();
        if (gio == nullptr) {
            return ShellNoAssociation;
        }
        const TGObject<GAppLaunchContext> context(*gio, gio->appLaunchContextNew());
        TGError error(*gio);
        const bool launched = gio->appInfoLaunchDefaultForUri(uri.constData(), context.get(), error.Out()) != 0;
        return launched ? ShellOpened : ShellNoAssociation;
    }

private:
    // The desktop's own launcher: field codes, env, Flatpak and snap wrappers
    // and D-Bus activation are handled as the desktop handles them.
    static int LaunchEntry(const QString& entryFile, const QString& address)
    {
        const TGio* gio = Gio();
        if (gio == nullptr) {
            return ShellFileNotFound;
        }
        const QByteArray path = QFile::encodeName(entryFile);
        const TGObject<GDesktopAppInfo> entry(*gio, gio->desktopAppInfoNewFromFilename(path.constData()));
        if (!entry) {
            return ShellFileNotFound;
        }
        QByteArray uri = address.toUtf8();
        GList uris{uri.data(), nullptr, nullptr};
        const TGObject<GAppLaunchContext> context(*gio, gio->appLaunchContextNew());
        TGError error(*gio);
        const bool launched = gio->appInfoLaunchUris(reinterpret_cast<GAppInfo*>(entry.get()),
                                                     address.isEmpty() ? nullptr : &uris, context.get(), error.Out())
                              != 0;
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
