#pragma once
// Reads any XML document into the element tree with QXmlStreamReader: the general way, which
// every document the plain reader gives up on takes, with its error texts.
#include "provider/soap/SoapCodec.h"

#include <QByteArray>

// The root element; throws ProviderCallError when the document is not readable XML, carries a
// DTD or refers to an entity.
SoapNode ReadStreamXmlTree(const QByteArray& xml);
