/*
 * Sends receipt PDFs to CUPS and looks up its printers. Each call opens its own connection through
 * connectOrNull, bounded by the shared timeout that SetCupsTimeout sets. Submitting resolves the
 * destination with findDest, picks media and options, and streams the PDF as the one document of a
 * new job; if a later step fails, that job is cancelled. Lookup failures and refusals throw
 * ReceiptError naming the server, while the listing functions return empty results when no server
 * answers.
 */
#include "printing/CupsPrinting.h"
#include "printing/core/ReceiptTemplate.h"
#include <cups/cups.h>
#include <memory>

namespace {
// How long connecting to the printing system, and each of its answers, may take.
double& timeoutSeconds()
{
    // Shared by every connection made after it is set; SetCupsTimeout replaces it and falls back
    // to 30 for zero or negative values.
    static double seconds = 30;
    return seconds;
}

// These deleters let unique_ptr free libcups objects on every path, including the throws below.
struct HttpClose {
    void operator()(http_t* h) const { httpClose(h); }
};
struct DestFree {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
struct InfoFree {
    void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Dest = std::unique_ptr<cups_dest_t, DestFree>;
using Info = std::unique_ptr<cups_dinfo_t, InfoFree>;

// Options of one job; frees them at the end.
class Options {
public:
    // Frees all added options once, at the end of the scope, also when a throw leaves
    // SubmitCupsPdf.
    ~Options() { cupsFreeOptions(m_count, m_options); }
    void Set(const char* name, const QByteArray& value)
    {
        // cupsAddOption may reallocate the array and returns the new count, so both members are
        // updated together. Setting a name that is already there replaces its value.
        m_count = cupsAddOption(name, value.constData(), m_count, &m_options);
    }
    bool Has(const char* name) const { return cupsGetOption(name, m_count, m_options) != nullptr; }
    int count() const { return m_count; }
    cups_option_t* options() const { return m_options; }

private:
    int m_count = 0;
    cups_option_t* m_options = nullptr;
};

QString serverText()
{
    const QString server = QString::fromLocal8Bit(cupsServer());
    // A server starting with '/' is a local socket path and has no port; any other server gets the
    // IPP port appended as host:port.
    return server.startsWith(QLatin1Char('/')) ? server : QStringLiteral("%1:%2").arg(server).arg(ippPort());
}

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

Http connectOrNull()
{
    // The timeout is in milliseconds here, so 30 seconds becomes 30000; the 1 asks for a blocking
    // connection.
    Http http(httpConnect2(
        cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, int(timeoutSeconds() * 1000), nullptr));
    // A server that takes the connection and then says nothing ends the request, not the program.
    if (http)
        httpSetTimeout(http.get(), timeoutSeconds(), nullptr, nullptr);
    return http;
}

Http connectFor(const QString& printer)
{
    // An empty printer means the default one, which only changes the wording of the error.
    Http http = connectOrNull();
    if (!http)
        throw ReceiptError(printer.isEmpty()
                ? QStringLiteral("no default printer for receipts: no printing system (CUPS) answers at %1")
                      .arg(serverText())
                : QStringLiteral("receipt printer '%1' cannot be reached: no printing system (CUPS) answers at %2")
                      .arg(printer, serverText()));
    return http;
}

// Whether the server has a queue (printer or class) of this name. Asked on our connection
// first, because a name the server does not know makes libcups look further on connections
// of its own, which wait far longer than ours for a server that does not answer.
bool serverHasQueue(http_t* http, const QByteArray& name, const QString& printer)
{
    char uri[HTTP_MAX_URI];
    // The URI names localhost on the connection's port; only the resource path carries the queue
    // name, escaped by HTTP_URI_CODING_ALL.
    httpAssembleURIf(
        HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s", name.constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    // The answer itself is discarded; only its status is used, read through cupsLastError straight
    // after the request.
    ippDelete(cupsDoRequest(http, request, "/"));
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND)
        return false;
    // Not-found was handled above. Statuses up to IPP_STATUS_OK_CONFLICTING count as found, and
    // any higher status throws.
    if (status > IPP_STATUS_OK_CONFLICTING)
        throw ReceiptError(QStringLiteral("receipt printer '%1' cannot be looked up at CUPS %2: %3")
                               .arg(printer, serverText(), lastCupsError()));
    return true;
}

// The destination of `printer` ("name" or "name/instance"; empty: the default one).
Dest findDest(http_t* http, const QString& printer)
{
    // Example: "label/wide" gives name label and instance wide, and "label" has no instance; only
    // the first slash splits.
    const qsizetype slash = printer.indexOf(QLatin1Char('/'));
    const QByteArray name = printer.left(slash < 0 ? printer.size() : slash).toLocal8Bit();
    const QByteArray instance = slash < 0 ? QByteArray() : printer.mid(slash + 1).toLocal8Bit();
    // The default printer skips this check on our own connection.
    if (!printer.isEmpty() && !serverHasQueue(http, name, printer))
        throw ReceiptError(
            QStringLiteral("receipt printer '%1' is not installed (CUPS at %2)").arg(printer, serverText()));
    // A null name and instance ask libcups for the default destination.
    Dest dest(cupsGetNamedDest(
        http, printer.isEmpty() ? nullptr : name.constData(), instance.isEmpty() ? nullptr : instance.constData()));
    if (dest)
        return dest;
    if (printer.isEmpty())
        throw ReceiptError(QStringLiteral("no default printer is installed for receipts (CUPS at %1: %2)")
                               .arg(serverText(), lastCupsError()));
    throw ReceiptError(QStringLiteral("receipt printer '%1' cannot be looked up at CUPS %2: %3")
                           .arg(printer, serverText(), lastCupsError()));
}

QString destName(const cups_dest_t* dest)
{
    QString name = QString::fromLocal8Bit(dest->name);
    // This reverses findDest's split, joining an instance back on with a slash.
    if (dest->instance)
        name += QLatin1Char('/') + QString::fromLocal8Bit(dest->instance);
    return name;
}

// The printer's own paper of these measures, or a custom size.
QByteArray mediaFor(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, QSizeF sizeMm)
{
    // Example: 57 x 80.5 mm becomes 5700 x 8050 hundredths, the unit that cupsGetDestMediaBySize
    // takes.
    const int width = qRound(sizeMm.width() * 100);  // hundredths of a millimetre
    const int length = qRound(sizeMm.height() * 100);
    cups_size_t size;
    // Without destination info, or without a matching size, the fallback is a custom name such as
    // Custom.57x80.5mm.
    if (info && cupsGetDestMediaBySize(http, dest, info, width, length, CUPS_MEDIA_FLAGS_DEFAULT, &size))
        return QByteArray(size.media);
    return "Custom." + QByteArray::number(sizeMm.width()) + 'x' + QByteArray::number(sizeMm.height()) + "mm";
}
}

void SetCupsTimeout(double seconds)
{
    timeoutSeconds() = seconds > 0 ? seconds : 30;
}

QString ResolveCupsPrinter(const QString& printer)
{
    const Http http = connectFor(printer);
    // The resolved name is returned, so an empty printer yields the default printer's name.
    return destName(findDest(http.get(), printer).get());
}

int SubmitCupsPdf(const QString& printer, const QByteArray& pdf, const QString& title, int copies, QSizeF pageSizeMm)
{
    const Http http = connectFor(printer);
    const Dest dest = findDest(http.get(), printer);
    const QString target = QStringLiteral("receipt printer '%1'").arg(destName(dest.get()));
    // info may be null; mediaFor then falls back to a custom size, and the job calls receive it as
    // it is.
    const Info info(cupsCopyDestInfo(http.get(), dest.get()));
    const QByteArray jobTitle = title.toUtf8();

    Options options;
    // Options set here win over the destination's saved ones, which are only added for names still
    // missing.
    options.Set("copies", QByteArray::number(copies));
    options.Set("media", mediaFor(http.get(), dest.get(), info.get(), pageSizeMm));
    options.Set("sides", "one-sided");
    // The destination's saved options (lpoptions, an instance's) where the receipt sets none.
    for (int i = 0; i < dest->num_options; ++i)
        if (!options.Has(dest->options[i].name))
            options.Set(dest->options[i].name, dest->options[i].value);

    int job = 0;
    // A job id of 0 or less counts as refused, even with a success status.
    if (cupsCreateDestJob(http.get(), dest.get(), info.get(), &job, jobTitle.constData(), options.count(),
            options.options()) > IPP_STATUS_OK_CONFLICTING ||
        job <= 0)
        throw ReceiptError(QStringLiteral("%1 refused receipt job '%2': %3").arg(target, title, lastCupsError()));
    // Reads the CUPS error before cancelling, so the cancel request does not replace it; it
    // returns the exception for the caller to throw.
    const auto fail = [&](const QString& what) {
        const QString error = lastCupsError();
        cupsCancelDestJob(http.get(), dest.get(), job);
        return ReceiptError(
            QStringLiteral("%1: receipt job %2 '%3' %4: %5").arg(target).arg(job).arg(title, what, error));
    };
    // The trailing 1 marks this as the last document, so the job closes once it is finished.
    if (cupsStartDestDocument(http.get(), dest.get(), info.get(), job, jobTitle.constData(), CUPS_FORMAT_PDF, 0,
            nullptr, 1) != HTTP_STATUS_CONTINUE)
        throw fail(QStringLiteral("could not be started"));
    // The whole PDF goes in one write; HTTP_STATUS_CONTINUE means the server still accepts the
    // data.
    if (cupsWriteRequestData(http.get(), pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE)
        throw fail(QStringLiteral("could not be sent"));
    if (cupsFinishDestDocument(http.get(), dest.get(), info.get()) > IPP_STATUS_OK_CONFLICTING)
        throw fail(QStringLiteral("was not accepted"));
    return job;
}

QStringList CupsPrinterNames()
{
    QStringList names;
    const Http http = connectOrNull();
    // When no server answers, the result is an empty list, not an error, unlike the submitting
    // functions.
    if (!http)
        return names;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    for (int i = 0; i < count; ++i)
        names << destName(&dests[i]);
    // The array from cupsGetDests2 is freed whole, with its count, not through the
    // single-destination deleter.
    cupsFreeDests(count, dests);
    return names;
}

QString CupsDefaultPrinter()
{
    const Http http = connectOrNull();
    if (!http)
        return QString();
    // Empty when no default is set, as it is when no server answers.
    const Dest dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
    return dest ? destName(dest.get()) : QString();
}
