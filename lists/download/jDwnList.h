#pragma once

// One download in the download panel: the file name over a progress fill, a size and speed line
// seen while the item has the focus (it then grows from 28 to 56 px), a start, pause or finished
// picture on the left and a delete button on the right. The item parses the worker's reports as
// the manager relays them, shows them and raises events; it sends nothing itself.

#include "lists/download/DownloadRecord.h"

#include <QWidget>

class QLabel;

namespace imaging {
class PngImage;
class PngImagePropertyBag;
} // namespace imaging

namespace lists {

class jDwnList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 248;
    static constexpr int kHeight = 28;
    static constexpr int kFocusedHeight = 56;

    explicit jDwnList(QWidget* parent = nullptr);

    // ---- public members
    // The state word: "s" not started, "d" running, "paused" (also after a failure),
    // "success", "cancelled".
    QString GetDwnType() const { return m_record.Word(); }
    // The percentage shown by the progress fill; SendPixNum takes one back (when the panel
    // moves a download to another item) and sets the fill to it.
    qint32 GetPixNum() const { return m_record.Percent(); }
    void SendPixNum(qint32 LngPix);
    void doHisListResize();
    QString URL() const;
    void setURL(const QString& url);
    QString Caption() const;
    // Sets the file name (and its tooltip); the item counts as not started again.
    void setCaption(const QString& caption);
    QString DwnId() const { return m_record.Id; }
    void setDwnId(const QString& New_ID);
    QString gFilePath() const { return m_filePath; }
    void setgFilePath(const QString& New_Path);
    void SetDwnMessage(const QString& message);
    void DoStartDwn();
    void DoPausedDwn();
    void DoDeleteDwn();

    // Stored properties "Caption" ("下载名"), "Url" ("URL"), "DwnId", "gFilePath".
    void ReadProperties(const imaging::PngImagePropertyBag& bag);
    void WriteProperties(imaging::PngImagePropertyBag& bag) const;

    // Focus entering and leaving (also called by the focus events).
    void GotFocus();
    void LostFocus();

    // ---- state and parts, for the panel and tests
    const DownloadRecord& Record() const { return m_record; }
    DownloadRecord::State State() const { return m_record.state(); }
    QString SavedFilePath() const { return m_record.SavedFilePath(); }
    bool HasFocus() const { return m_hasFocus; }
    int ItemHeight() const { return m_itemHeight; }
    QLabel* TitleLabel() const { return m_title; }
    QLabel* SpeedLabel() const { return m_speed; }
    imaging::PngImage* Fill() const { return m_fill; }
    imaging::PngImage* Shading() const { return m_shading; }
    imaging::PngImage* HitArea() const { return m_hit; }
    imaging::PngImage* StartButton() const { return m_start; }
    imaging::PngImage* StopButton() const { return m_stop; }
    imaging::PngImage* FinishedMark() const { return m_finish; }
    imaging::PngImage* CloseButton() const { return m_close; }

Q_SIGNALS:
    void Click();
    void MouseDown(qint16 Button, qint16 Shift, float X, float Y);
    void MouseMove(qint16 Button, qint16 Shift, float X, float Y);
    void MouseUp(qint16 Button, qint16 Shift, float X, float Y);
    void StartClick();
    void StopClick();
    void CloseClick();
    void DownloadFinish(const QString& dUrl, const QString& dPath, const QString& dFileName);
    void ResizeMe();
    void PropertyChanged(const QString& key);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void HoverIn();
    void HoverOut();
    void SetFillPercent(double percent);
    void SetFillFailed(bool failed);
    void ShowRunning(bool running);
    void ConnectButton(imaging::PngImage* button, bool pressLook);

    DownloadRecord m_record;
    QString m_filePath;
    bool m_hasFocus = false;
    int m_itemHeight = kHeight;
    bool m_inLayout = false;

    QWidget* m_line;
    imaging::PngImage* m_finish;
    imaging::PngImage* m_stop;
    imaging::PngImage* m_start;
    imaging::PngImage* m_close;
    imaging::PngImage* m_hit;
    QLabel* m_speed;
    QLabel* m_url;
    QLabel* m_title;
    imaging::PngImage* m_fill;
    bool m_fillFailed = false;
    imaging::PngImage* m_shading;
};

} // namespace lists
