// The console as a user starts it, for what happens before its window opens.
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The child runs as a real process, because what counts here is its exit code and what it prints
// on standard error.
TEST(MivoStart, ALogThatCannotBeOpenedStopsItBeforeTheWindow) {
    QTemporaryDir dir;
    // Neither path can be opened as a log file: the first is an existing directory, the second
    // lies in a directory that was never created.
    for (const QString& log : {dir.path(), dir.filePath("missing/link.log")}) {
        QProcess mivo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        mivo.setProcessEnvironment(env);
        mivo.start(QStringLiteral(MIVO_BINARY), {"--log", log});
        // A console that got as far as its window would stay in its event loop, so running into
        // the 20 second limit is the failure.
        ASSERT_TRUE(mivo.waitForFinished(20000)) << "the window opened";
        EXPECT_EQ(mivo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(mivo.exitCode(), 1) << log.toStdString();
        const QString said = QString::fromLocal8Bit(mivo.readAllStandardError());
        EXPECT_TRUE(said.contains("--log") && said.contains(log)) << said.toStdString();
    }
}

TEST(MivoStart, APresetFileThatIsNotThereStopsItBeforeTheWindow) {
    QTemporaryDir dir;
    const QString preset = dir.filePath("gone.cfg");
    QProcess mivo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    mivo.setProcessEnvironment(env);
    mivo.start(QStringLiteral(MIVO_BINARY), {preset});
    ASSERT_TRUE(mivo.waitForFinished(20000)) << "the window opened";
    EXPECT_EQ(mivo.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(mivo.readAllStandardError());
    // The path must appear in the output, so that the user learns which file is missing.
    EXPECT_TRUE(said.contains(preset)) << said.toStdString();
}

} // namespace
