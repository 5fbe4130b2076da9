// The desktop's file type database, with the installed type added, tells
// settings files by their name and by their first bytes.

#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kSettingsType = QStringLiteral("application/x-sonvara-settings");

// 1167 zero bytes with the 14-character header written over the start, so byte 14 is the zero that
// follows the header.
QByteArray SettingsFile() {
    QByteArray bytes(1167, '\0');
    bytes.replace(0, 14, "NN FILE HEADER");
    return bytes;
}
} // namespace

class MimeTypeTest : public QObject {
    Q_OBJECT
  private slots:
    void settingsFilesAreKnownByNameAndContent_data();
    void settingsFilesAreKnownByNameAndContent();
};

void MimeTypeTest::settingsFilesAreKnownByNameAndContent_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("settings");
    QByteArray wrongTerminator = SettingsFile();
    // Replacing that zero makes the header text alone not enough; with no .nn name to go by, the
    // type must not be found.
    wrongTerminator[14] = '!';
    QTest::newRow("named .nn") << QStringLiteral("song.nn") << SettingsFile() << true;
    // With no extension in the name, only the first bytes can tell the type.
    QTest::newRow("content without a name") << QStringLiteral("song") << SettingsFile() << true;
    QTest::newRow("header without its zero") << QStringLiteral("song") << wrongTerminator << false;
    QTest::newRow("other text") << QStringLiteral("notes") << QByteArray("NN FILE\n") << false;
}

void MimeTypeTest::settingsFilesAreKnownByNameAndContent() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, settings);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file is closed before the database looks at it, so all its bytes are on disk; the folder
    // is removed when the row ends.
    file.close();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QCOMPARE(type.name() == kSettingsType, settings);
    // The comment is looked up by type name, so this checks the installed definition itself, not
    // the detected file.
    if (settings)
        QCOMPARE(QMimeDatabase().mimeTypeForName(kSettingsType).comment(),
                 QStringLiteral("Sonvara settings file"));
}

QTEST_GUILESS_MAIN(MimeTypeTest)
#include "MimeTypeTest.moc"
