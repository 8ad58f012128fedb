#include "export/pdf_subject.h"

#define POINTERHOLDER_TRANSITION 4 // none of qpdf's old pointer type
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <exception>

TPdfSubject ReadPdfSubject(const std::string& source, const char* bytes, size_t size, std::string& subject)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // A file of ours is whole; one that needs mending is not ours.
        pdf.setAttemptRecovery(false);
        if (bytes)
            pdf.processMemoryFile(source.c_str(), bytes, size);
        else
            pdf.processFile(source.c_str());
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        if (!info.isDictionary()) return TPdfSubject::Missing;
        QPDFObjectHandle text = info.getKey("/Subject");
        if (!text.isString()) return TPdfSubject::Missing;
        subject = text.getUTF8Value();
        return TPdfSubject::Found;
    } catch (const std::exception&) {
        return TPdfSubject::Unreadable;
    }
}
