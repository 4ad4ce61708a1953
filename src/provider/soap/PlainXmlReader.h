#pragma once
// A reader of its own for the plain XML that SOAP answers are written in: UTF-8, elements with
// prefixes and namespace declarations, attributes, the five predefined entities, character
// references, CDATA sections, comments and processing instructions. It reads straight from the
// bytes into the element tree that ReadXmlTree returns.
//
// It gives up (nullopt) on anything it is not sure of: another encoding, invalid UTF-8, a
// character XML 1.0 forbids, a document type, another entity, a name that is not ASCII, an
// undeclared prefix, an attribute named twice, a mismatched end tag, content after the root,
// a document cut short. The caller then reads the document the general way, which gives every
// refusal its error text. Whatever it does read, the general way reads the same.
#include "provider/soap/SoapCodec.h"

#include <QByteArrayView>
#include <optional>

std::optional<SoapNode> ReadPlainXmlTree(QByteArrayView xml);
