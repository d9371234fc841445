#include "platform/Translations.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <memory>

namespace {

// The folders searched for the game's translations: the installed files
// first, so that an updated translation can replace the one built in.
QStringList GameTranslationFolders()
{
    return {QApplication::applicationDirPath() + QStringLiteral("/../share/morvask/translations"),
            QStringLiteral(":/i18n")};
}

// "de-Latn-AT" is tried as de_Latn_AT, de_Latn and de (QTranslator itself
// shortens a name that way too, but only to what the name begins with).
QStringList Candidates(const QString& uiLanguage)
{
    QStringList parts = QString(uiLanguage).replace(u'-', u'_').split(u'_', Qt::SkipEmptyParts);
    QStringList names;
    while (!parts.isEmpty()) {
        names.append(parts.join(u'_'));
        parts.removeLast();
    }
    return names;
}

std::unique_ptr<QTranslator> LoadGameTranslation(const QString& name)
{
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : GameTranslationFolders()) {
        if (translator->load(QStringLiteral("morvask_") + name, folder)) {
            return translator;
        }
    }
    return nullptr;
}

// What the last call installed, so that a further call can take it out again.
QPointer<QTranslator> installedGame;
QPointer<QTranslator> installedQt;

void RemoveInstalled()
{
    for (QPointer<QTranslator>* installed : {&installedGame, &installedQt}) {
        if (*installed) {
            QCoreApplication::removeTranslator(*installed);
            delete installed->data();
        }
    }
}

} // namespace

QString InstallTranslators(QApplication& app, const QStringList& uiLanguages)
{
    RemoveInstalled();
    for (const QString& uiLanguage : uiLanguages) {
        const QStringList names = Candidates(uiLanguage);
        for (const QString& name : names) {
            std::unique_ptr<QTranslator> game = LoadGameTranslation(name);
            if (!game) {
                continue;
            }
            // Qt's translation of "OK", "Cancel" and the like, in the same language.
            auto qt = std::make_unique<QTranslator>(&app);
            if (qt->load(QStringLiteral("qtbase_") + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
                QCoreApplication::installTranslator(qt.get());
                installedQt = qt.release();
            }
            game->setParent(&app);
            QCoreApplication::installTranslator(game.get());
            installedGame = game.release();
            return installedGame->language();
        }
        if (!names.isEmpty() && names.constLast() == QStringLiteral("en")) {
            return {};
        }
    }
    return {};
}

QString SecondsText(double seconds, const QLocale& locale)
{
    return QCoreApplication::translate("Time", "%1 s").arg(locale.toString(seconds, 'f', 1));
}
