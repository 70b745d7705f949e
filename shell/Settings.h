#pragma once

#include <QString>

namespace platform {
class Trace;
}

namespace shell {

// The browser's 29 user settings, the main window's stored state and the program-wide state
// that goes with them. One object is built by the browser's main() and handed to every window
// that reads or changes a setting; a change reaches the files at the next SaveSettings().
class Settings
{
public:
    Settings();

    // On/off settings hold these words; anything else is neither.
    static const QString On;  // "开"
    static const QString Off; // "关"
    static bool IsOn(const QString& value) { return value == On; }

    // The settings, in file order.
    QString SearchName;
    QString SearchUrl;
    QString SearchPage;
    QString AutoNavigate;
    QString PageSafe;
    QString HomePage;
    QString StartPage;
    QString ExitRemind;
    QString Theme;
    QString TouchMode;
    QString LockBrowser;
    QString NoAutoNewpage;
    QString AddCmd;
    QString NoSilent;
    QString SaveRAM;
    QString ComicPage;
    QString MouseSign;
    QString AutoRunApp;
    QString AutoUpdataApp;
    QString WebApp;
    QString AppAllPower;
    QString TestAppSafe;
    QString AutoUpDataVt;
    QString NightOnciont;
    QString NightAI;
    QString ClosePageType;
    QString ShowFav;
    QString QuickReView;
    QString DownloadPath;

    // Window state (twips; WindowS "T" = maximised, "F" = normal). Empty WindowX = no stored place.
    QString WindowX;
    QString WindowY;
    QString WindowW;
    QString WindowH;
    QString WindowS;

    // Never stored.
    qint16 BrowserModeState = 0; // 0 normal, 1 eye-care, -1 night
    bool MaximizedFlag = false;
    bool MainWindowClosed = false;
    QString CurrentPageName;
    QString PendingOpenUrl;
    QString RepairStatus;
    QString BackPicAlign;

    // "noload" start: the files are neither read nor written.
    bool NoLoadMode = false;

    void LoadDefaultSettings();
    // Reads "User\Vt4Setting.dat" (or applies the defaults when it is missing) and
    // "User\Vt4Run.dat"; after a window-state file was read, traces its five values.
    void LoadSettings(platform::Trace* trace = nullptr);
    // Writes both files atomically. False (and nothing changed on disk) when they cannot be
    // written; the values in memory stay as they are.
    bool SaveSettings() const;
    // Writes the window-state file alone, atomically, as the window changes: a crash then
    // brings the window back as it last stood. Nothing in "noload" mode.
    bool SaveWindowState() const;

    // The value of `key` ("<Theme>") in the text being loaded: the first occurrence of the key
    // and "=" up to the line end. Empty when absent.
    QString GetSettingValue(const QString& key) const;

    // The settings file's text for the current values: 29 "<Key>=value" lines with CR LF.
    QString SettingsFileText() const;
    // The window-state file's text: five "<t>value</t>" lines with CR LF in the order x, y, w, h, s.
    QString WindowStateFileText() const;

    // ---- values from outside (app commands, pages, dialogs)
    // A text as a setting may hold it: CR and LF removed, and every "<Key>=" of the settings
    // file, until none is left, so that no value can read as another setting's line.
    static QString CleanText(const QString& value);
    // A whole number (optional sign, decimal digits, blanks around them) clamped to
    // [low, high]; false for anything else, *value then untouched.
    static bool ParseClamped(const QString& text, int low, int high, int* value);
    // The night tint's strength is the tint window's alpha.
    static constexpr int kNightMin = 0;
    static constexpr int kNightMax = 255;
    // Sets NightOnciont from a number in text, clamped to the alpha range. False (and the
    // setting unchanged) when the text is not a number.
    bool SetNightOnciont(const QString& text);

    struct Entry {
        const char* key;       // "<SearchName>"
        QString Settings::*value;
        const char* defaultValue; // UTF-8
    };
    // The 29 settings in file order with their defaults (the host-dependent defaults are filled
    // from the outside-address table).
    static const Entry* Table(int* count);
    static QString DefaultValue(const Entry& entry);

private:
    QString SettingsText; // scratch: the file text while loading
};

} // namespace shell
