#pragma once
// The filter application's Qt application object: logging, translations and
// the language choice, the per-user settings, the window icon and the
// product's name for Qt; message boxes and calls on the GUI thread for other
// threads.

#include "kernel/settings.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QTranslator>

#include <functional>
#include <memory>

class NorvoApplication : public QApplication {
    Q_OBJECT
public:
    NorvoApplication(int& argc, char** argv);
    ~NorvoApplication() override;

    // The group "base/name" of the per-user settings (just the one of the
    // two that is not empty).
    Norvo::SettingsGroupRW settingsGroup(const QString& name);
    void emitStyleChanged() { emit styleChanged(); }

    QString currentLanguage() const { return m_currentLang; }
    double styleScale() const { return m_styleScale; }
    const QStringList& pendingFiles() const { return m_pendingFiles; }
    // Where file-open events go once the program can take them.
    void setFileOpenReceiver(QObject* receiver) { m_fileOpenReceiver = receiver; }

    // The system's preferred language as a two-letter code, "en" when it is
    // not of the form "ll_CC".
    static const char* systemUiLanguage();

    // The stem of the application's translation files ("<stem>_<code>.qm");
    // the product's name when none is set.
    static void setTranslationBaseName(const char* name);
    static QString translationBaseName();

signals:
    void languageChanged(QString code);
    void styleScaleChanged(double scale);
    void styleChanged();
    void quitting();

public slots:
    void switchLanguage(QString code);
    void setStyleScale(double scale);
    void quit();
    void show_dialog(QString title, QString msg, QMessageBox::StandardButtons buttons, QMessageBox::Icon ico,
                     int* pRes);
    void show_dialog(QString title, QString msg, QMessageBox::StandardButtons buttons, QMessageBox::Icon ico);
    void show_dialog(QString title, QString msg, QMessageBox::StandardButtons buttons);
    void show_dialog(QString title, QString msg);
    void do_in_gui_thread(std::function<void()> fn);
    void translateUi() {}

private slots:
    void do_in_gui_thread_internal();

protected:
    bool event(QEvent* ev) override;

private:
    void loadTranslations(const QString& code);
    void setWindowIconFromResources();

    QString m_langList = QStringLiteral("en de fr es ru it pt jp");
    QString m_forcedLang;
    QTranslator m_appTranslator;
    QTranslator m_libTranslator;
    QTranslator m_qtTranslator;
    QString m_baseGroup;
    std::unique_ptr<QSettings> m_userSettings;
    std::unique_ptr<Norvo::TSettings<QSettings>> m_settings;
    QString m_currentLang;
    QStringList m_args;
    QIcon m_icon;
    QStringList m_pendingFiles;
    QPointer<QObject> m_fileOpenReceiver;
    double m_styleScale = 1.0;
};
