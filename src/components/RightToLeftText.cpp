/*
 * Forces every paragraph of the document right to left and aligned right through its default text
 * option, keeping its other settings.
 */
#include "components/RightToLeftText.h"
#include <QTextDocument>
#include <QTextOption>

void SetRightToLeftText(QTextDocument* document)
{
    QTextOption option = document->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    document->setDefaultTextOption(option);
}
