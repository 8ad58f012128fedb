// The option table: each row reads its text into the document and writes
// the same text back, and the field rows cover the panel's fields once each.
#include <set>

#include <gtest/gtest.h>

#include "document/options.h"

// The sets refuse a second insert of the same value, which is how a duplicate shows.
TEST(Options, NamesAndFieldsAreEachTakenOnce)
{
    std::set<std::string> names;
    std::set<char> letters;
    std::set<TField> fields;
    for (const TOption& o : Options()) {
        EXPECT_TRUE(names.insert(o.Name).second) << o.Name;
        // A zero means that the option has no short letter, and many rows may share that.
        if (o.Short) {
            EXPECT_TRUE(letters.insert(o.Short).second) << o.Name;
        }
        if (o.Field) {
            EXPECT_TRUE(fields.insert(*o.Field).second) << o.Name;
        }
        // Compares addresses: the lookup must return the row of the table itself, not a copy.
        EXPECT_EQ(FindOption(o.Name), &o);
    }
    // With no field taken twice, an equal count means that none is left out.
    EXPECT_EQ(fields.size(), static_cast<size_t>(FieldCount));
}

TEST(Options, EveryRowWritesBackWhatItRead)
{
    struct TCase {
        const char* Name;
        const char* Text;
    };
    // Texts are spelled just as Write prints them. Panel fields keep any text, even abc for a
    // bound, and an empty range is valid. Both values of axes are listed because the one equal to
    // the default would pass even if Read did nothing.
    const TCase cases[] = {
        {"formula", " sin(x) * 2 "}, {"x1", "abc"}, {"y2", ""},  {"size", "1x16384"},
        {"axes", "true"},            {"axes", "false"},
        {"palette", "viridis"},      {"palette", "sides"}, {"palette", "diverging"},
        {"color-range", "-1.5,2"},   {"color-range", ""},  {"color-range", "1e-300,0.1"},
        {"unlit", "true"},           {"hide-color-scale", "true"},
        {"holes", "true"},           {"z-range", "-5,5"}, {"z-range", "0.1,1e+300"}, {"z-range", ""},
        {"projection", "parallel"},  {"projection", "perspective"},
    };
    for (const TCase& c : cases) {
        TDocument doc;
        const TOption* o = FindOption(c.Name);
        ASSERT_NE(o, nullptr) << c.Name;
        EXPECT_EQ(o->Read(doc, *o, c.Text), "") << c.Name;
        EXPECT_EQ(o->Write(doc, *o), c.Text) << c.Name;
    }
}

TEST(Options, MalformedValuesChangeNothing)
{
    // Ranges need two finite numbers, the lower first, so 1,1 fails, and 1e999 overflows to
    // infinity. 16385 is one above the largest size accepted in the test before.
    const std::pair<const char*, const char*> cases[] = {
        {"size", "0x5"}, {"size", "16385x1"}, {"size", "5x5x"}, {"size", ""}, {"axes", "yes"}, {"axes", ""},
        {"palette", "Viridis"}, {"palette", ""}, {"color-range", "2,1"}, {"color-range", "1,1"},
        {"color-range", "1"}, {"color-range", "a,b"}, {"color-range", "1,inf"}, {"color-range", "1,2,3"},
        {"color-range", " 1,2"}, {"color-range", "1,1e999"}, {"unlit", "1"},
        {"holes", "1"}, {"z-range", "5,1"}, {"z-range", "1,1"}, {"z-range", "-5"}, {"z-range", "-5,5,"},
        {"z-range", " -5,5"}, {"z-range", "-5;5"}, {"z-range", "inf,5"}, {"z-range", "-5,nan"}, {"z-range", "1e999,2"},
        {"projection", "Parallel"}, {"projection", "orthographic"}, {"projection", ""},
    };
    for (const auto& [name, text] : cases) {
        TDocument doc;
        const TOption* o = FindOption(name);
        // Taken from a new document, so it is the default that must survive the failed read.
        const std::string before = o->Write(doc, *o);
        EXPECT_NE(o->Read(doc, *o, text), "") << name << " " << text;
        EXPECT_EQ(o->Write(doc, *o), before) << name << " " << text;
    }
}
