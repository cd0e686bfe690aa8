// Export Reserve Data: the file itself, byte for byte, and the choice of the file it goes to.
#include "main_window/MainWindowFixture.h"

#include "core/core.h"
#include "main_window/MainMenu.h"
#include "platform/os/Registry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace main_window_test;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets or clears the immutable flag, which refuses changes to the superuser too (the tests may run as root).
// False where that is not allowed or the file system has no such flag.
bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

class ReserveExportTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        gstrMsgTitle = QStringLiteral("Main Menu");
        exportFile = gstrAppDir + QStringLiteral("XMLFile.XML");
        // The folder chosen last is a per-user setting: this test's own.
        os::SetConfigFolder(gstrAppDir + QStringLiteral("config"));
    }
    void TearDown() override
    {
        os::SetConfigFolder(QString());
        MainWindowTest::TearDown();
    }
    // Runs the command with the chooser answering these paths in turn (then cancelling).
    void exportTo(QList<QString> answers)
    {
        services.files.script(std::move(answers));
        window->mnuExport->trigger();
    }
    QStringList prompts() const
    {
        QStringList out;
        for (const auto& m : services.messages.shown) out << m.prompt;
        return out;
    }
    QString exportFile;
};

// The study of Harbor Point (association 7) for the fiscal year ending 12/31/2011, as the file must hold it.
// The year has no income items table; the second component has no remaining years and a description that
// must be written unescaped; the association's 2009 and 2010 summaries and the Sample Data's pool stay out.
const char* const HarborPoint2011 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "\t<2011ExpenseItems>\r\n"
    "\t\t<AssociationID>7</AssociationID>\r\n"
    "\t\t<AccountNumber>5010</AccountNumber>\r\n"
    "\t\t<ExpenseItem>Landscaping</ExpenseItem>\r\n"
    "\t\t<ExpenseAmount>1500</ExpenseAmount>\r\n"
    "\t\t<Unit>2</Unit>\r\n"
    "\t\t<LastUpdate>4/1/2011</LastUpdate>\r\n"
    "\t\t<AssociationID>7</AssociationID>\r\n"
    "\t\t<AccountNumber>5020</AccountNumber>\r\n"
    "\t\t<ExpenseItem>Insurance</ExpenseItem>\r\n"
    "\t\t<ExpenseAmount>12000</ExpenseAmount>\r\n"
    "\t\t<Unit>3</Unit>\r\n"
    "\t\t<LastUpdate>4/2/2011</LastUpdate>\r\n"
    "\t</2011ExpenseItems>\r\n"
    "\t<2011IncomeItems>\r\n"
    "\t</2011IncomeItems>\r\n"
    "\t<2011ReserveStudy>\r\n"
    "\t\t<AssociationID>7</AssociationID>\r\n"
    "\t\t<Sequence>10</Sequence>\r\n"
    "\t\t<AccountNumber>100</AccountNumber>\r\n"
    "\t\t<Component>Roof</Component>\r\n"
    "\t\t<EstReplacementCost>25000</EstReplacementCost>\r\n"
    "\t\t<YearNew>1995</YearNew>\r\n"
    "\t\t<EstUsefulYears>25</EstUsefulYears>\r\n"
    "\t\t<EstRemainYears>9</EstRemainYears>\r\n"
    "\t\t<LastUpdate>3/1/2011</LastUpdate>\r\n"
    "\t\t<ID>1</ID>\r\n"
    "\t\t<AssociationID>7</AssociationID>\r\n"
    "\t\t<Sequence>20</Sequence>\r\n"
    "\t\t<AccountNumber>200</AccountNumber>\r\n"
    "\t\t<Component>Paint & <Trim></Component>\r\n"
    "\t\t<EstReplacementCost>8000.5</EstReplacementCost>\r\n"
    "\t\t<YearNew>2005</YearNew>\r\n"
    "\t\t<EstUsefulYears>8</EstUsefulYears>\r\n"
    "\t\t<EstRemainYears></EstRemainYears>\r\n"
    "\t\t<LastUpdate>3/2/2011</LastUpdate>\r\n"
    "\t\t<ID>2</ID>\r\n"
    "\t</2011ReserveStudy>\r\n"
    "\t<ReserveParameters>\r\n"
    "\t\t<FYEndingDate>12/31/2011</FYEndingDate>\r\n"
    "\t\t<InflationRate>0.035</InflationRate>\r\n"
    "\t\t<InterestRate>0.015</InterestRate>\r\n"
    "\t\t<ReserveBalance>-1250</ReserveBalance>\r\n"
    "\t\t<AnnualProvision>24000</AnnualProvision>\r\n"
    "\t\t<Units>1200</Units>\r\n"
    "\t\t<LastUpdate>11/2/2011</LastUpdate>\r\n"
    "\t\t<AssociationID>7</AssociationID>\r\n"
    "\t\t<MonthlyDues>185.5</MonthlyDues>\r\n"
    "\t\t<TaxRate>0.28</TaxRate>\r\n"
    "\t\t<Contingency></Contingency>\r\n"
    "\t\t<InflationDues>0.02</InflationDues>\r\n"
    "\t</ReserveParameters>\r\n";

} // namespace

TEST_F(ReserveExportTest, WritesTheStudyYearOfTheAssociationByteForByte)
{
    exec(QStringLiteral("UPDATE [2011ReserveStudy] SET Component = ? WHERE ID = 2"), {QStringLiteral("Paint & <Trim>")});
    loadAndShow();
    ASSERT_EQ(window->txtFYEndingDate->text(), QStringLiteral("12/31/2011"));

    const QString offered = ExportFolder() + QStringLiteral("XMLFile.XML");
    exportTo({exportFile});
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    ASSERT_EQ(services.files.requests.size(), 1);
    EXPECT_EQ(services.files.requests[0].initialPath, offered) << "proposed in the user's documents folder";
    EXPECT_EQ(contents(exportFile), QByteArray(HarborPoint2011));

    // Another association's year without expense items: its tables stand empty, and the whole file is new.
    pickAssociation(40000);
    ASSERT_EQ(window->txtFYEndingDate->text(), QStringLiteral("12/31/2011"));
    services.messages.script({vb::vbYes});
    exportTo({exportFile});
    const QByteArray second = contents(exportFile);
    EXPECT_TRUE(second.contains("\t<2011ExpenseItems>\r\n\t</2011ExpenseItems>\r\n"));
    EXPECT_TRUE(second.contains("\t<2011ReserveStudy>\r\n\t</2011ReserveStudy>\r\n"));
    EXPECT_TRUE(second.contains("\t\t<AssociationID>40000</AssociationID>\r\n"));
    EXPECT_FALSE(second.contains("Landscaping"));
}

TEST_F(ReserveExportTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    loadAndShow();
    writeFile(exportFile, "kept");

    // No: back to the chooser, which the user then cancels; the file is untouched.
    services.messages.script({vb::vbNo});
    exportTo({exportFile});
    ASSERT_EQ(prompts(), QStringList{QDir::toNativeSeparators(exportFile) +
                                     QStringLiteral(" already exists.\r\nDo you want to replace it?")});
    EXPECT_EQ(services.messages.shown[0].style, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2);
    EXPECT_EQ(services.files.requests.size(), 2);
    EXPECT_EQ(contents(exportFile), QByteArray("kept"));

    // Yes: replaced by the export.
    services.messages.shown.clear();
    services.messages.script({vb::vbYes});
    exportTo({exportFile});
    EXPECT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(contents(exportFile).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\t<2011ExpenseItems>"));
}

TEST_F(ReserveExportTest, TheProgramsOwnDatabasesAreRefused)
{
    loadAndShow();
    gstrControlDBFile = gstrAppDir + QStringLiteral("ReserveStudy.CFG");
    const QString dataFile = gstrAppDir + QStringLiteral("ReserveDB.mdb");
    const QByteArray dataBefore = contents(dataFile);
    const QByteArray controlBefore = contents(gstrControlDBFile);

    // Each refusal leads back to the chooser; the last answer is an ordinary file, written after all.
    const QString other = gstrAppDir + QStringLiteral("sub/../export.xml");
    QDir(gstrAppDir).mkpath(QStringLiteral("sub"));
    exportTo({dataFile, gstrAppDir + QStringLiteral("sub/../ReserveStudy.CFG"), other});
    ASSERT_EQ(prompts().size(), 2);
    for (const QString& prompt : prompts())
        EXPECT_TRUE(prompt.contains(QStringLiteral("is one of the program's own databases and cannot be replaced")))
            << prompt.toStdString();
    EXPECT_EQ(contents(dataFile), dataBefore);
    EXPECT_EQ(contents(gstrControlDBFile), controlBefore);
    EXPECT_TRUE(contents(other).contains("<ReserveParameters>"));
    gstrControlDBFile.clear();
}

TEST_F(ReserveExportTest, AFileThatCannotBeWrittenIsToldAndTheOldFileStays)
{
    loadAndShow();
    // A read-only folder (no room for the new file beside the old one), and an old file that cannot be
    // replaced (the new file is written, then cannot be put in its place).
    for (const bool lockFolder : {true, false}) {
        SCOPED_TRACE(lockFolder ? "read-only folder" : "file that cannot be replaced");
        const QString folder = gstrAppDir + (lockFolder ? QStringLiteral("locked") : QStringLiteral("pinned"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/XMLFile.XML");
        writeFile(path, "old export");
        const QString locked = lockFolder ? folder : path;
        if (lockFolder) QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool immutable = setImmutable(locked, true);
        QFile probe(folder + QStringLiteral("/probe"));
        const bool stillWritable = lockFolder ? probe.open(QIODevice::WriteOnly) : !immutable;
        if (!stillWritable) {
            services.messages.shown.clear();
            services.messages.script({vb::vbYes, vb::vbOK});
            exportTo({path});
        }
        if (immutable) setImmutable(locked, false);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Not the superuser on an old file, or a file system without the flag: nothing refuses the write.
        if (stillWritable) continue;
        ASSERT_EQ(prompts().size(), 2);
        EXPECT_TRUE(prompts()[1].startsWith(QStringLiteral("The reserve data could not be written to ") +
                                            QDir::toNativeSeparators(path) + QStringLiteral(".\r\n")))
            << prompts()[1].toStdString();
        EXPECT_EQ(services.messages.shown[1].style, vb::vbExclamation | vb::vbOKOnly);
        EXPECT_EQ(contents(path), QByteArray("old export"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("XMLFile.XML")}) << "no leftovers";
    }
    EXPECT_EQ(services.desktop.ends, 0);
}

TEST_F(ReserveExportTest, WithoutAReserveSummaryNothingIsAskedOrWritten)
{
    loadAndShow();
    pickAssociation(9);
    ASSERT_TRUE(window->txtFYEndingDate->text().isEmpty());
    services.messages.shown.clear();
    exportTo({exportFile});
    EXPECT_TRUE(services.files.requests.isEmpty());
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Please select a Reserve Summary with a Fiscal Year Ending Date "
                                                    "before exporting reserve data.")});
    EXPECT_FALSE(QFile::exists(exportFile));
}
