/*
 * Builds one flat table of texts to type, each tagged with its kind of trouble. A lambda fills it
 * on the first call, group by group, and later calls return a reference to the same static list.
 * The order of the groups and of the texts in them fixes each value's index.
 */
#include "TypedValues.h"

namespace exerciser {

const QList<TypedValue>& TypedValues()
{
    // Inserting, removing or moving an entry shifts the indexes after it, so a seed that picks by
    // index then picks other values.
    static const QList<TypedValue> values = [] {
        QList<TypedValue> v;
        // The texts are decoded as UTF-8, which the non-Latin entries below depend on. Nothing
        // removes repeats: "0" stands under money, count and year, once for each kind.
        const auto add = [&](const QString& trouble, std::initializer_list<const char*> texts) {
            for (const char* t : texts) v.append({QString::fromUtf8(t), trouble});
        };
        add(QStringLiteral("money"), {"$1,234.56", "1234.56", "1,234", "$0.00", "0", "-250", "($1,250.00)", "(75)",
                                      "$ 12.50", "12.5$", "-0", "$-5.00",
                                      "25000", "8000.50", "1e3", "$1,000,000.00"});
        add(QStringLiteral("rate"), {"3.5%", "3.5", "0.035", ".5", "100%", "101%", "-1%", "0%",
                                     "12.75 %", "%3"});
        add(QStringLiteral("more-places-than-shown"), {"1234.5678", "3.125%", "0.005", "1e-300", "4.9E-324", "33.3333"});
        // 32768 is one more than a signed 16-bit integer holds.
        add(QStringLiteral("count"), {"12", "1,200", "1", "32768", "-3", "12.5", "0"});
        add(QStringLiteral("year"), {"1995", "2011", "2012", "2040", "1900", "95", "0"});
        // 2012 is a leap year, so 02/29/2012 exists while 2/30/2012 does not.
        add(QStringLiteral("date"), {"12/31/2011", "12/31/2012", "6/30/2013", "1/1/2014", "02/29/2012", "2/30/2012",
                                     "2012-12-31", "12-31-2012", "12/31/12", "12.31.2012", "00/00/0000"});
        // Forms whose meaning depends on the desktop setting's separators or order of day and month.
        add(QStringLiteral("locale-reading"), {"3,5", "1.234,56", "$1,25", "13/1/2012"});
        add(QStringLiteral("text"), {"Roof", "Pool Heater", "Clubhouse Furniture", "A", "Fence - North Side",
                                     "Gate #2 (50% share)", "Paint, exterior", "100 percent"});
        // The last two are not blank: they hold a value with spaces around it, which shows whether
        // a field trims.
        add(QStringLiteral("blank"), {"", " ", "   ", "\t", " 12 ", " Roof "});
        // 2147483648 and -2147483649 lie one beyond each end of a signed 32-bit integer.
        add(QStringLiteral("extreme"), {"1E308", "-1E308", "NaN", "Infinity", "0x1F", "99999999999999999999",
                                        "2147483648", "-2147483649", "$9,999,999.99"});
        add(QStringLiteral("unicode"), {"Čistá Voda", "Zürich Gärten", "日本庭園", "Дом", "🏠 Roof", "e\u0301",
                                        "\u200bzero width", "مسبح", "ＦＵＬＬ１２３", "１２３"});
        add(QStringLiteral("quote"), {"O'Hara", "O''Hara", "\"Quoted\"", "'; DROP TABLE Associations; --",
                                      "[2011ReserveStudy]", "50% off_*?", "a\\b", "#12/31/2011#", "Roof & Gutters",
                                      "<b>bold</b>"});
        // Known-fault paths: text longer than a field holds, and other date forms cut by it; figures the field
        // check accepts beyond what the later steps carry (money, the largest counts); years no study can mean.
        add(QStringLiteral("overlong-typing"), {"Dec 31, 2024", "December 31, 2012", "  2015 ", "31/12/2025",
                                                "2012-12-31T00:00:00"});
        v.append({QString(300, QLatin1Char('W')), QStringLiteral("overlong-typing")});
        // 65 characters but 125 bytes in UTF-8, so a limit counted in bytes cuts it sooner than
        // one counted in characters.
        v.append({QStringLiteral("Roof ") + QString(60, QChar(0x00E9)), QStringLiteral("overlong-typing")});
        add(QStringLiteral("figures-beyond-engine"), {"$922,337,203,685,477.58", "500000000000000",
                                                      "$900,000,000,000,000.00", "-922337203685477", "32767", "30000"});
        add(QStringLiteral("years-beyond-study"), {"9999", "1000", "3000"});
        return v;
    }();
    return values;
}

} // namespace exerciser
