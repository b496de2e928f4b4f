/*
 * Checks how a received D-Bus signal becomes a notification, with no bus involved. Each test
 * builds a ReceivedSignal, by hand or from an outgoing message, and passes it to
 * notificationFromSignal along with the name of the current owner. The result is either nothing or
 * a notification whose user info holds only texts. The last test ties both ends together: what
 * makeNotifySignal builds must be readable on arrival.
 */
#include "platform/linux/shell/companion_signal.h"

#include <gtest/gtest.h>

#include <QDBusVariant>

namespace winhop::linux_host::companion {
namespace {

using Texts = std::map<std::u16string, std::u16string>;

const QString kOwner = ":1.7";

// A signal that is accepted as it stands when info is a map; the refusal tests then spoil one part
// of it at a time.
ReceivedSignal notify(QVariant info, QString sender = kOwner) {
    return {sender, kSignature, {QString("glidera to winhop"), QString("com.glidera.Glidera"), info}};
}

TEST(NotificationFromSignal, TakesTheOwnersMessageWithItsTexts) {
    const auto n = notificationFromSignal(
        notify(QVariantMap{{"type", "set"}, {"str", QString::fromUtf8("F3\xe2\x86\x91")}}), kOwner);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->name, u"glidera to winhop");
    EXPECT_EQ(n->object, u"com.glidera.Glidera");
    // The three UTF-8 bytes e2 86 91 come out as the single UTF-16 unit U+2191.
    EXPECT_EQ(n->userInfo, (Texts{{u"type", u"set"}, {u"str", u"F3\u2191"}}));
}

TEST(NotificationFromSignal, RefusesEverySenderButTheCurrentOwner) {
    const QVariant info = QVariantMap{{"type", "quit"}};
    EXPECT_FALSE(notificationFromSignal(notify(info, ":1.8"), kOwner));
    // Nobody owns the name: nobody speaks for the companion.
    EXPECT_FALSE(notificationFromSignal(notify(info, ":1.7"), ""));
    // Sender and owner are equal here, both empty, so a bare comparison of the two would let this
    // message through.
    EXPECT_FALSE(notificationFromSignal(notify(info, ""), ""));
    // The well-known name itself is no sender: messages carry unique names.
    EXPECT_FALSE(notificationFromSignal(notify(info, "com.glidera.Glidera"), kOwner));
}

TEST(NotificationFromSignal, RefusesMessagesOfAnotherShape) {
    const QVariant info = QVariantMap{{"type", "see"}};
    ReceivedSignal wrongSignature = notify(info);
    wrongSignature.signature = "ssa{si}";
    EXPECT_FALSE(notificationFromSignal(wrongSignature, kOwner));

    ReceivedSignal missing = notify(info);
    // The signature is shortened along with the arguments, so the two agree with each other and
    // the message is still refused.
    missing.signature = "ss";
    missing.arguments.removeLast();
    EXPECT_FALSE(notificationFromSignal(missing, kOwner));

    ReceivedSignal numberName = notify(info);
    // The signature still claims a text, so the argument itself has to be checked too.
    numberName.arguments[0] = 5;
    EXPECT_FALSE(notificationFromSignal(numberName, kOwner));

    EXPECT_FALSE(notificationFromSignal(notify(QString("type=see")), kOwner));
}

// Values as they come off the wire are wrapped in variants; only texts stay.
TEST(NotificationFromSignal, DropsEntriesThatAreNotTexts) {
    const auto n = notificationFromSignal(
        notify(QVariantMap{{"type", QVariant::fromValue(QDBusVariant(7))},
                           {"str", QVariant::fromValue(QDBusVariant(QString("A")))},
                           {"list", QStringList{"x"}},
                           {"flag", true},
                           {"nested", QVariant::fromValue(QDBusVariant(
                                          QVariant::fromValue(QDBusVariant(QString("deep")))))}}),
        kOwner);
    ASSERT_TRUE(n);
    // The number, the list and the flag are gone, while "deep" has lost both of its variant
    // wrappers.
    EXPECT_EQ(n->userInfo, (Texts{{u"str", u"A"}, {u"nested", u"deep"}}));
}

TEST(NotifySignal, IsWhatTheReceiverAccepts) {
    const QDBusMessage m = makeNotifySignal("glidera to winhop", "com.glidera.Glidera",
                                            {{"type", "call"}, {"str", "B"}});
    EXPECT_EQ(m.path(), kPath);
    EXPECT_EQ(m.interface(), kInterface);
    EXPECT_EQ(m.member(), kMember);
    // The signature appears only once the bus has the message (the bus test
    // covers that); the arguments are already what the receiver reads.
    const auto n = notificationFromSignal({kOwner, kSignature, m.arguments()}, kOwner);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->userInfo, (Texts{{u"type", u"call"}, {u"str", u"B"}}));
}

}  // namespace
}  // namespace winhop::linux_host::companion
