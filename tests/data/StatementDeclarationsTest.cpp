// The declarations of the statement table: each type word means the same to a parameter and to
// a result column, with its read width and output mark; anything else is refused.
#include "data/StatementTable.h"
#include "util/Errors.h"
#include <gtest/gtest.h>

namespace {
// One declaration item and what each parser must make of it. The parameter side gives a QMetaType
// id and the output mark; the column side gives a column type and a width.
struct DeclCase {
    const char* declaration;
    QString name;
    int parameterType;
    TColumnDef::Type columnType;
    int width;
    bool out;
};
}

TEST(StatementDeclarations, TypeWordsWidthsAndOutputMarks)
{
    // The same type word gives matching kinds on both sides. "(300)" sets width 300, and a missing
    // width reads 0. A trailing "out" sets Output only.
    const DeclCase cases[] = {
        {"Sms_Id int", "Sms_Id", QMetaType::Int, TColumnDef::Int, 0, false},
        {"Price float", "Price", QMetaType::Double, TColumnDef::Float, 0, false},
        {"SendDate datetime", "SendDate", QMetaType::QDateTime, TColumnDef::DateTime, 0, false},
        {"Msg text", "Msg", QMetaType::QString, TColumnDef::Text, 0, false},
        {"Comment text(300)", "Comment", QMetaType::QString, TColumnDef::Text, 300, false},
        {"@Id int out", "@Id", QMetaType::Int, TColumnDef::Int, 0, true},
    };
    for (const DeclCase& c : cases) {
        SCOPED_TRACE(c.declaration);
        const std::vector<TParameter> params = ParseParamDeclarations(QString::fromLatin1(c.declaration));
        // Each one-item text yields exactly one entry from each parser.
        ASSERT_EQ(params.size(), 1u);
        EXPECT_EQ(params[0].Name, c.name);
        EXPECT_EQ(params[0].DataType, c.parameterType);
        EXPECT_EQ(params[0].Output, c.out);
        const std::vector<TColumnDef> columns = ParseColumnDeclarations(QString::fromLatin1(c.declaration));
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_EQ(columns[0].name, c.name);
        EXPECT_EQ(columns[0].type, c.columnType);
        EXPECT_EQ(columns[0].width, c.width);
    }
    // A list, with blanks around its items and an empty item.
    const std::vector<TColumnDef> list = ParseColumnDeclarations(QStringLiteral(" A int , B text(5),, C datetime "));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].name, QStringLiteral("B"));
    EXPECT_EQ(list[1].width, 5);
    EXPECT_EQ(list[2].type, TColumnDef::DateTime);
}

TEST(StatementDeclarations, UnknownTypeWordsAndBrokenItemsAreRefused)
{
    // Each case is refused by both parsers with a DatabaseError. The cases are: a lower-case word
    // that is not known, the wrong case of a known word, a missing type, an unclosed width, an
    // unknown type word, a trailing word other than "out", and a width that is not a number.
    for (const char* bad : {"A integer", "A Int", "A", "A text(", "A varchar(20)", "A int in", "A text(x)"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseParamDeclarations(QString::fromLatin1(bad)), DatabaseError);
        EXPECT_THROW(ParseColumnDeclarations(QString::fromLatin1(bad)), DatabaseError);
    }
}

// Every declaration the table holds reads.
TEST(StatementDeclarations, EveryStatementOfTheTableReads)
{
    // Every entry of the statement table must parse. The trace names the entry whose declarations
    // fail.
    for (const StatementDef& d : StatementTable()) {
        SCOPED_TRACE(d.name);
        EXPECT_NO_THROW(ParseParamDeclarations(QString::fromLatin1(d.params)));
        EXPECT_NO_THROW(ParseColumnDeclarations(QString::fromLatin1(d.columns)));
    }
}
