/*
 * Pins down the table of open mails, which keeps one list per field, all indexed by slot number
 * from 1 to doc_count, with 0 meaning that no slot was found. take_slot adds a mail at the end,
 * and free_slot closes the gap it leaves, so slot numbers change while mails are open. The tests
 * also cover how a name becomes a window caption and how a caption or a name leads back to its
 * slot.
 */
#include "state/doc_table.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DocTable, NewMailNamesAndCaptions) {
    EXPECT_EQ(new_mail_name(1), u"NewMail 1");
    EXPECT_EQ(new_mail_name(12), u"NewMail 12");
    EXPECT_EQ(doc_caption(u"NewMail 1"), u"Quondelvane\u3000\uFF5ENewMail 1\uFF5E");
    // The check goes by the beginning of the name and minds its case: "NewMailbox.txt" passes
    // although no number follows, while a full path ending in a new mail's name does not.
    EXPECT_TRUE(is_new_mail_name(u"NewMail 3"));
    EXPECT_TRUE(is_new_mail_name(u"NewMailbox.txt"));
    EXPECT_FALSE(is_new_mail_name(u"/home/a/NewMail 1"));
    EXPECT_FALSE(is_new_mail_name(u"newmail 1"));
}

TEST(DocTable, ActiveDocTakesTheHighestMatchingSlotAndComparesExactly) {
    DocTable docs;
    take_slot(docs, u"/m/a.txt");
    take_slot(docs, u"NewMail 2");
    take_slot(docs, u"/m/a.txt");
    // Slots 1 and 3 carry the same name, so the caption fits both and the higher one is given.
    EXPECT_EQ(active_doc(docs, doc_caption(u"/m/a.txt")), 3);
    EXPECT_EQ(active_doc(docs, doc_caption(u"NewMail 2")), 2);
    EXPECT_EQ(active_doc(docs, doc_caption(u"/m/A.txt")), 0);
    EXPECT_EQ(active_doc(docs, u"CD Player"), 0);
}

TEST(DocTable, ClosingTheMiddleSlotMovesTheLastOneDown) {
    DocTable docs;
    for (auto name : {u"one", u"two", u"three"}) take_slot(docs, name);
    // Every field of slot 3 gets a value that a new slot does not have, so a field forgotten in
    // the move shows up in slot 2.
    docs.doc_to[3] = u"ID3";
    docs.doc_sub[3] = u"Title";
    docs.doc_from[3] = u"Me";
    docs.doc_dirty[3] = 1;
    docs.doc_encoding[3] = text_encoding::utf8;
    free_slot(docs, 2);
    EXPECT_EQ(docs.doc_count, 2);
    EXPECT_EQ(docs.doc_name[2], u"three");
    EXPECT_EQ(docs.doc_to[2], u"ID3");
    EXPECT_EQ(docs.doc_sub[2], u"Title");
    EXPECT_EQ(docs.doc_from[2], u"Me");
    EXPECT_EQ(docs.doc_dirty[2], 1);
    EXPECT_EQ(docs.doc_encoding[2], text_encoding::utf8);
    EXPECT_EQ(docs.doc_name[1], u"one");
    EXPECT_EQ(active_doc(docs, doc_caption(u"three")), 2);
    // The slot it left keeps its copy; only doc_count says it is free.
    EXPECT_EQ(docs.doc_name[3], u"three");
}

TEST(DocTable, ANewMailNeverTakesANameAnOpenMailCarries) {
    DocTable docs;
    take_slot(docs, next_new_mail_name(docs));
    take_slot(docs, next_new_mail_name(docs));
    // "NewMail 2" moves down to slot 1. The next mail goes to slot 2, but the name with that
    // number is in use, so it becomes "NewMail 1".
    free_slot(docs, 1);
    const int n = take_slot(docs, next_new_mail_name(docs));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(docs.doc_name[1], u"NewMail 2");
    EXPECT_EQ(docs.doc_name[2], u"NewMail 1");
    EXPECT_EQ(active_doc(docs, doc_caption(u"NewMail 2")), 1);
    EXPECT_EQ(active_doc(docs, doc_caption(u"NewMail 1")), 2);
    // Where the slot's own number is free, it is the name, as before.
    docs.doc_name[1] = u"/m/NewMail 2";
    // The open names are now "/m/NewMail 2" and "NewMail 1", so the next slot, 3, can lend its
    // number.
    EXPECT_EQ(next_new_mail_name(docs), u"NewMail 3");
    docs.doc_name[1] = u"NewMail 3";
    // Now 3 is in use by slot 1 and 1 by slot 2, which leaves 2 as the lowest free number.
    EXPECT_EQ(next_new_mail_name(docs), u"NewMail 2");
}

TEST(DocTable, ATakenSlotStartsWithAnEmptyHeaderAndUnchanged) {
    DocTable docs;
    take_slot(docs, u"old");
    // The slot is filled with leftovers before it is freed, so the empty values expected below
    // must come from a reset and not from a new table.
    docs.doc_to[1] = u"ID1";
    docs.doc_sub[1] = u"s";
    docs.doc_from[1] = u"f";
    docs.doc_dirty[1] = 1;
    docs.doc_encoding[1] = text_encoding::euc_jp;
    free_slot(docs, 1);
    ASSERT_EQ(take_slot(docs, u"NewMail 1"), 1);
    EXPECT_EQ(docs.doc_to[1], u"");
    EXPECT_EQ(docs.doc_sub[1], u"");
    EXPECT_EQ(docs.doc_from[1], u"");
    EXPECT_EQ(docs.doc_dirty[1], 0);
    EXPECT_EQ(docs.doc_encoding[1], text_encoding::cp932);
}

TEST(DocTable, SlotNamedFindsAnotherOpenMailOfTheSameName) {
    DocTable docs;
    take_slot(docs, u"/m/a.txt");
    take_slot(docs, u"/m/b.txt");
    EXPECT_EQ(slot_named(docs, u"/m/b.txt"), 2);
    // The last argument names a slot to pass over, so that a mail does not find itself.
    EXPECT_EQ(slot_named(docs, u"/m/b.txt", 2), 0);
    EXPECT_EQ(slot_named(docs, u"/m/A.txt"), 0);
    free_slot(docs, 2);
    EXPECT_EQ(slot_named(docs, u"/m/b.txt"), 0);  // beyond doc_count, though the name stays there
}

TEST(DocTable, HoldsTwelveMails) {
    DocTable docs;
    for (int i = 1; i <= max_docs; ++i) {
        // Asked before each take, so the table may report itself full only after the last slot has
        // gone.
        ASSERT_FALSE(doc_table_full(docs));
        take_slot(docs, new_mail_name(i));
    }
    EXPECT_TRUE(doc_table_full(docs));
}

}  // namespace
}  // namespace qv
