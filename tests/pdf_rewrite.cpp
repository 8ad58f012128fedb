/*
 * Reads a PDF held in memory through qpdf and writes it back to memory.
 */
#include "pdf_rewrite.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

std::string RewriteWithObjectStreams(const std::string& pdf)
{
    QPDF in;
    // qpdf reads from pdf's own buffer without copying it, so pdf must stay alive until the write
    // is done.
    in.processMemoryFile("picture", pdf.data(), pdf.size());
    QPDFWriter out(in);
    out.setOutputMemory();
    out.setObjectStreamMode(qpdf_o_generate);
    out.setCompressStreams(true);
    out.write();
    const std::shared_ptr<Buffer> bytes = out.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}
