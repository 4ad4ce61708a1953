#pragma once
// An element tree as text, one line per element, parents before their children: depth, name,
// namespace, text, nil and attributes. For comparing trees and showing how they differ.
#include "provider/soap/SoapCodec.h"

#include <QStringList>

inline void DescribeSoapTree(const SoapNode& n, int depth, QStringList& out)
{
    QStringList attributes;
    for (const auto& [name, value] : n.attributes)
        attributes.append(name + "=" + value);
    out.append(QString("%1 %2 {%3} '%4' nil=%5 [%6]")
                   .arg(depth)
                   .arg(n.name, n.ns, n.text)
                   .arg(n.nil ? "true" : "false")
                   .arg(attributes.join(',')));
    for (const SoapNode& c : n.children)
        DescribeSoapTree(c, depth + 1, out);
}

inline std::string SoapTreeText(const SoapNode& root)
{
    QStringList lines;
    DescribeSoapTree(root, 0, lines);
    return lines.join('\n').toStdString();
}
