// kov-attachment-reader: reads one attached document and writes its text, or why not, to its
// standard output (AttachmentText::encode). The client starts it with limits on memory, CPU
// time and files, and kills it at a deadline (see ChatAttachmentReader): whatever a hostile
// file does to the parsers ends here.
#include "browsing/attachmenttext.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // A crash caused by a document leaves no core file with the document in it.
    prctl(PR_SET_DUMPABLE, 0);
    // Usage: kov-attachment-reader -- <path>. The path is data: no option parsing past "--".
    if (argc != 3 || qstrcmp(argv[1], "--") != 0) {
        std::fputs("usage: kov-attachment-reader -- <file>\n", stderr);
        return 2;
    }
    // No application object: nothing here needs an event loop, and Qt would read the
    // arguments (the path among them) for options of its own.
    const QByteArray answer = AttachmentText::encode(AttachmentText::read(QFile::decodeName(argv[2])));
    qsizetype written = 0;
    while (written < answer.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, answer.constData() + written, size_t(answer.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 1;
        written += n;
    }
    return 0;
}
