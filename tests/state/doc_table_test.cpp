/*
 * Checks the table of open mails, whose slots count from 1 and where a lookup giving 0 means no
 * match. Taking a slot adds a record at the end, and freeing one closes the gap, so later mails
 * change their numbers. Since doc_count alone tells which slots are in use, the tests also look at
 * the stale records beyond it and at how a slot is reset when taken again.
 */
#include "state/doc_table.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(DocTable, NewMailNamesAndCaptions) {
    EXPECT_EQ(new_mail_name(1), u"NewMail 1");
    EXPECT_EQ(new_mail_name(12), u"NewMail 12");
    EXPECT_EQ(doc_caption(u"NewMail 1"), u"Quondelvane\u3000\uFF5ENewMail 1\uFF5E");
    EXPECT_TRUE(is_new_mail_name(u"NewMail 3"));
    // The prefix alone decides, so neither a space nor a number has to follow it; a path in front
    // or another case rules the name out.
    EXPECT_TRUE(is_new_mail_name(u"NewMailbox.txt"));
    EXPECT_FALSE(is_new_mail_name(u"/home/a/NewMail 1"));
    EXPECT_FALSE(is_new_mail_name(u"newmail 1"));
}

TEST(DocTable, ActiveDocTakesTheHighestMatchingSlotAndComparesExactly) {
    DocTable docs;
    take_slot(docs, u"/m/a.txt");
    take_slot(docs, u"NewMail 2");
    take_slot(docs, u"/m/a.txt");
    // Slots 1 and 3 carry the same name here, and the higher one wins.
    EXPECT_EQ(active_doc(docs, doc_caption(u"/m/a.txt")), 3);
    EXPECT_EQ(active_doc(docs, doc_caption(u"NewMail 2")), 2);
    EXPECT_EQ(active_doc(docs, doc_caption(u"/m/A.txt")), 0);
    EXPECT_EQ(active_doc(docs, u"CD Player"), 0);
}

TEST(DocTable, ClosingTheMiddleSlotMovesTheLastOneDown) {
    DocTable docs;
    for (auto name : {u"one", u"two", u"three"}) take_slot(docs, name);
    docs.doc[3].doc_to = u"ID3";
    docs.doc[3].doc_sub = u"Title";
    docs.doc[3].doc_from = u"Me";
    docs.doc[3].doc_dirty = 1;
    docs.doc[3].doc_encoding = text_encoding::utf8;
    free_slot(docs, 2);
    EXPECT_EQ(docs.doc_count, 2);
    EXPECT_EQ(docs.doc[2].doc_name, u"three");
    EXPECT_EQ(docs.doc[2].doc_to, u"ID3");
    EXPECT_EQ(docs.doc[2].doc_sub, u"Title");
    EXPECT_EQ(docs.doc[2].doc_from, u"Me");
    EXPECT_EQ(docs.doc[2].doc_dirty, 1);
    EXPECT_EQ(docs.doc[2].doc_encoding, text_encoding::utf8);
    EXPECT_EQ(docs.doc[1].doc_name, u"one");
    EXPECT_EQ(active_doc(docs, doc_caption(u"three")), 2);
    // The slot it left keeps its copy; only doc_count says it is free.
    EXPECT_EQ(docs.doc[3].doc_name, u"three");
}

TEST(DocTable, ANewMailNeverTakesANameAnOpenMailCarries) {
    DocTable docs;
    take_slot(docs, next_new_mail_name(docs));
    take_slot(docs, next_new_mail_name(docs));
    // NewMail 2 moves down to slot 1, so the next mail gets slot 2 while the name with that number
    // is still in use. The free name NewMail 1 is given instead, and from here slot number and
    // name number differ.
    free_slot(docs, 1);
    const int n = take_slot(docs, next_new_mail_name(docs));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(docs.doc[1].doc_name, u"NewMail 2");
    EXPECT_EQ(docs.doc[2].doc_name, u"NewMail 1");
    EXPECT_EQ(active_doc(docs, doc_caption(u"NewMail 2")), 1);
    EXPECT_EQ(active_doc(docs, doc_caption(u"NewMail 1")), 2);
    // Where the slot's own number is free, it is the name, as before.
    docs.doc[1].doc_name = u"/m/NewMail 2";
    // Two mails are open, so the next slot is 3. The path in slot 1 ends in NewMail 2 but is a
    // different name, and nothing carries NewMail 3.
    EXPECT_EQ(next_new_mail_name(docs), u"NewMail 3");
    docs.doc[1].doc_name = u"NewMail 3";
    // Slot number 3 is now taken as a name, and so is 1 by the second mail, which leaves 2.
    EXPECT_EQ(next_new_mail_name(docs), u"NewMail 2");
}

TEST(DocTable, ATakenSlotStartsWithAnEmptyHeaderAndUnchanged) {
    DocTable docs;
    take_slot(docs, u"old");
    docs.doc[1].doc_to = u"ID1";
    docs.doc[1].doc_sub = u"s";
    docs.doc[1].doc_from = u"f";
    docs.doc[1].doc_dirty = 1;
    docs.doc[1].doc_encoding = text_encoding::euc_jp;
    free_slot(docs, 1);
    // The same slot comes back, so whatever the old mail left in its header, dirty mark or
    // encoding would show up in the new one.
    ASSERT_EQ(take_slot(docs, u"NewMail 1"), 1);
    EXPECT_EQ(docs.doc[1].doc_to, u"");
    EXPECT_EQ(docs.doc[1].doc_sub, u"");
    EXPECT_EQ(docs.doc[1].doc_from, u"");
    EXPECT_EQ(docs.doc[1].doc_dirty, 0);
    EXPECT_EQ(docs.doc[1].doc_encoding, text_encoding::cp932);
}

TEST(DocTable, SlotNamedFindsAnotherOpenMailOfTheSameName) {
    DocTable docs;
    take_slot(docs, u"/m/a.txt");
    take_slot(docs, u"/m/b.txt");
    EXPECT_EQ(slot_named(docs, u"/m/b.txt"), 2);
    // The last argument is a slot to pass over: a mail in slot 2 asking for its own name finds no
    // other mail.
    EXPECT_EQ(slot_named(docs, u"/m/b.txt", 2), 0);
    EXPECT_EQ(slot_named(docs, u"/m/A.txt"), 0);
    free_slot(docs, 2);
    EXPECT_EQ(slot_named(docs, u"/m/b.txt"), 0);  // beyond doc_count, though the name stays there
}

// Every field of a mail, none at its default: a field that compact_docs or take_slot passed over
// would show here.
Doc full_mail(std::u16string name) {
    return {std::move(name), u"ID9", u"Sub", u"From", 1, text_encoding::iso2022jp,
            file_stamp{1, 2, 3, 4, 5}, kept_bytes::as_question_marks};
}

TEST(DocTable, MailsMoveAndResetAsWholeRecords) {
    DocTable docs;
    for (auto name : {u"one", u"two", u"three", u"four"}) docs.doc[take_slot(docs, name)] = full_mail(name);
    // One field now differs from the other mails, so a move that mixed two records would not go
    // unnoticed.
    docs.doc[4].doc_dirty = 0;

    free_slot(docs, 2);
    EXPECT_EQ(docs.doc[1], full_mail(u"one"));
    EXPECT_EQ(docs.doc[2], full_mail(u"three"));
    Doc four = full_mail(u"four");
    four.doc_dirty = 0;
    EXPECT_EQ(docs.doc[3], four);
    EXPECT_EQ(docs.doc[4], four);  // left behind beyond doc_count, as it was

    ASSERT_EQ(take_slot(docs, u"NewMail 4"), 4);
    Doc fresh;
    fresh.doc_name = u"NewMail 4";
    // Comparing with a default Doc that has only its name set covers the whole record, including
    // fields added later if the comparison takes them in.
    EXPECT_EQ(docs.doc[4], fresh);
    EXPECT_EQ(docs.doc[3], four);
}

TEST(DocTable, HoldsTwelveMails) {
    DocTable docs;
    for (int i = 1; i <= max_docs; ++i) {
        // Asked before each taking, so the table has to report room right up to the last slot and
        // be full only after it.
        ASSERT_FALSE(doc_table_full(docs));
        take_slot(docs, new_mail_name(i));
    }
    EXPECT_TRUE(doc_table_full(docs));
}

}  // namespace
}  // namespace qv
