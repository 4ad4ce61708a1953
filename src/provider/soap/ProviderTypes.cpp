/*
 * Converts the provider's records and delivery status to and from SoapNode element trees. A status
 * travels as its name, found by its position in kStatusNames, so that table and the enum must stay
 * in the same order. The writers add one child per field in a fixed order and skip null optional
 * texts. The readers look children up by name and use the SoapCodec Read* helpers, which turn a
 * missing element into an empty value and throw ProviderCallError on text of the wrong type. The
 * array readers make one item per child element.
 */
#include "provider/soap/ProviderTypes.h"

#include "util/Errors.h"

#include <array>

namespace {

// The index is the enumerator's value, for example SentToMobile is 1, so an entry must never be
// reordered apart from the enum.
const std::array<const char*, 6> kStatusNames = {
    "Indeterminate",
    "SentToMobile",
    "FailedToMobile",
    "SentToComunicationCenter",
    "FailedToComunicationCenter",
    "Pending",
};

void addOptional(SoapNode& n, const QString& wireName, const QString& value)
{
    // Only null is skipped: an empty but non-null QString still goes out as an empty element, so
    // callers can tell "not assigned" from "empty".
    if (!value.isNull())
        n.AddText(wireName, value);
}

}  // namespace

QString MessageSentStatusName(MessageSentStatus value)
{
    // at() throws std::out_of_range for a value outside 0..5, such as an integer 6 cast to the
    // enum.
    return kStatusNames.at(static_cast<size_t>(value));
}

MessageSentStatus MessageSentStatusFromName(const QString& name)
{
    // Surrounding whitespace is ignored, so " Pending\n" maps to Pending, but the match is
    // case-sensitive: "pending" throws.
    const QString t = name.trimmed();
    for (size_t i = 0; i < kStatusNames.size(); ++i)
        if (t == QLatin1String(kStatusNames[i]))
            return static_cast<MessageSentStatus>(i);
    // The quoted name is the untrimmed input cut to 60 characters.
    throw ProviderCallError(QString("'%1' is not a MessageSentStatus").arg(name.left(60)));
}

SoapNode MessageReceivedToNode(const MessageReceived& m, const QString& elementName)
{
    SoapNode n(elementName);
    n.AddInt("ID", m.ID);
    addOptional(n, "From", m.From);
    addOptional(n, "To", m.To_);
    // Date is always written, even when null, because the provider keeps it as its own text.
    n.AddText("Date", m.Date);
    addOptional(n, "Body", m.Body);
    n.AddInt("CharCount", m.CharCount);
    n.AddBool("IsUnicode", m.IsUnicode);
    return n;
}

MessageReceived MessageReceivedFromNode(const SoapNode& node)
{
    MessageReceived m;
    // A missing or nil ID reads as 0 rather than throwing; only text that is not an int throws.
    m.ID = ReadInt(node.Child("ID"), "MessageReceived.ID");
    // ChildText returns a null QString for a missing child, so an absent optional element reads
    // back as "not assigned".
    m.From = node.ChildText("From");
    m.To_ = node.ChildText("To");
    m.Date = node.ChildText("Date");
    m.Body = node.ChildText("Body");
    m.CharCount = ReadInt(node.Child("CharCount"), "MessageReceived.CharCount");
    m.IsUnicode = ReadBool(node.Child("IsUnicode"), "MessageReceived.IsUnicode");
    return m;
}

SoapNode CreditToNode(const Credit& c, const QString& elementName)
{
    SoapNode n(elementName);
    n.AddInt("ID", c.ID);
    n.AddInt("TotalCost", c.TotalCost);
    n.AddInt("CurrentValue", c.CurrentValue);
    n.AddInt("NonUnicodeMessageCost", c.NonUnicodeMessageCost);
    n.AddInt("UnicodeMessageCost", c.UnicodeMessageCost);
    // An unset Date writes no element; CreditFromNode reads the absence back as nullopt.
    if (c.Date)
        n.AddDateTime("Date", *c.Date);
    addOptional(n, "Description", c.Description);
    return n;
}

Credit CreditFromNode(const SoapNode& node)
{
    Credit c;
    c.ID = ReadInt(node.Child("ID"), "Credit.ID");
    c.TotalCost = ReadInt(node.Child("TotalCost"), "Credit.TotalCost");
    c.CurrentValue = ReadInt(node.Child("CurrentValue"), "Credit.CurrentValue");
    c.NonUnicodeMessageCost = ReadInt(node.Child("NonUnicodeMessageCost"), "Credit.NonUnicodeMessageCost");
    c.UnicodeMessageCost = ReadInt(node.Child("UnicodeMessageCost"), "Credit.UnicodeMessageCost");
    c.Date = ReadDateTime(node.Child("Date"), "Credit.Date");
    c.Description = node.ChildText("Description");
    return c;
}

namespace {
// One item per child element of an array, in document order.
template<typename T, typename Convert>
QList<T> readArray(const SoapNode* node, Convert convert)
{
    QList<T> out;
    // A null node (the array element is missing) yields an empty list.
    if (node)
        for (const SoapNode& c : node->children)
            out.append(convert(c));
    return out;
}
}

ArrayOfMessageReceived ReadMessageReceivedArray(const SoapNode* node)
{
    // One record the reader cannot read does not cost the others of the list.
    return readArray<MessageReceived>(node, [](const SoapNode& c) {
        // A TessalyError from one record turns only that item into a placeholder carrying the
        // error text in Unreadable, so the list keeps its length and order.
        try {
            return MessageReceivedFromNode(c);
        } catch (const TessalyError& e) {
            MessageReceived unreadable;
            unreadable.Unreadable = e.text();
            return unreadable;
        }
    });
}

ArrayOfCredit ReadCreditArray(const SoapNode* node)
{
    // Here a throw from any one credit leaves the whole read; no placeholder item is made.
    return readArray<Credit>(node, CreditFromNode);
}

ArrayOfMessageSentStatus ReadMessageSentStatusArray(const SoapNode* node)
{
    // Each child's text is a status name; one unknown name throws for the whole list.
    return readArray<MessageSentStatus>(node, [](const SoapNode& c) { return MessageSentStatusFromName(c.text); });
}
