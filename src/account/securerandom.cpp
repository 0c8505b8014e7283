/*
 * Fills a buffer from the kernel's generator, calling again after short reads or interruptions,
 * and returns the whole buffer or none.
 */
#include "account/securerandom.h"

#include <cerrno>
#include <sys/random.h>

std::optional<QByteArray> SystemSecureRandom::bytes(qsizetype count)
{
    if (count < 0)
        return std::nullopt;
    QByteArray out(count, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < count) {
        // Blocks only before the kernel's pool is first initialised; never returns weak bytes.
        const ssize_t got = ::getrandom(out.data() + filled, size_t(count - filled), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return std::nullopt;
        // The kernel may deliver less than asked; the next call continues behind the bytes already
        // written.
        filled += got;
    }
    return out;
}

SystemSecureRandom &SystemSecureRandom::instance()
{
    static SystemSecureRandom source;
    return source;
}
