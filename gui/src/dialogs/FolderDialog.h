// A dialog that chooses a folder, for the interface (QML type FolderDialog of eidguiV2): the
// desktop's folder dialog where the platform offers one, Qt's own otherwise. It opens in `folder`
// each time and hands over in `selectedFolder` the folder the person chose, whether clicked in
// the list, typed in the name field or browsed into.
//
// Qt Quick's platform folder dialog cannot serve here: where it falls back to Qt's own dialog it
// reports the folder being browsed when the person accepts, not the folder chosen in it.
#ifndef FASKO_GUI_DIALOGS_FOLDERDIALOG_H
#define FASKO_GUI_DIALOGS_FOLDERDIALOG_H

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QFileDialog;

class FolderDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(QUrl selectedFolder READ selectedFolder NOTIFY selectedFolderChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)

public:
    explicit FolderDialog(QObject* parent = nullptr);
    ~FolderDialog() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // Where the dialog opens.
    QUrl folder() const { return m_folder; }
    void setFolder(const QUrl& folder);
    // The folder chosen the last time the dialog was accepted.
    QUrl selectedFolder() const { return m_selectedFolder; }
    bool isVisible() const;

    // Shows the dialog over the interface's window, in `folder`; accepted or rejected follows.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

signals:
    void titleChanged();
    void folderChanged();
    void selectedFolderChanged();
    void visibleChanged();
    void accepted();
    void rejected();

private:
    void onFinished(int result);

    QString m_title;
    QUrl m_folder;
    QUrl m_selectedFolder;
    std::unique_ptr<QFileDialog> m_dialog;
};

#endif
