/*
 * Checks a memory file held in a byte array and walks its objects in order. ReadHeader checks the
 * 32-byte header against the buffer and resets the read position. NextObject then returns one
 * object at a time, moving m_position by each object's own size field and recording whether its
 * sum matches. NextObject returns Malformed until ReadHeader has succeeded, and Stop clears that
 * flag, so one malformed object ends all later reads. Judge runs header, whole-file sum and
 * objects in that order and reports the first failure. PathNames reads fixed 9-byte slots after
 * the header and does not depend on any of this state.
 */
#include "MemoryFileReader.h"

#include "MemoryFileBytes.h"

#include <cstring>

MemoryFileReader::MemoryFileReader(QByteArray file) : m_file(std::move(file)) {}

bool MemoryFileReader::ReadHeader()
{
    m_headerRead = false;
    if (m_file.size() < kMemoryHeaderSize)
        return false;
    m_header = MemoryFileHeader::Parse(BytesAt(m_file, 0));
    const qsizetype size = m_file.size();
    if (m_header.marker != 1 || m_header.offset != kMemoryHeaderSize || qsizetype(m_header.size) != size)
        return false;
    // Each object needs at least a 32-byte header, so this bounds count by the bytes after the
    // file header; a 128-byte file allows at most (128 - 32) / 32 = 3 objects.
    if (m_header.count > (size - kMemoryHeaderSize) / kObjectHeaderSize)
        return false;
    m_headerRead = true;
    m_position = kMemoryHeaderSize;
    m_objectsRead = 0;
    return true;
}

MemoryFileReader::Next MemoryFileReader::Stop()
{
    m_headerRead = false;
    return Next::Malformed;
}

MemoryFileReader::Next MemoryFileReader::NextObject(MemoryObject &object)
{
    if (!m_headerRead)
        return Next::Malformed;
    // End comes only after exactly count objects; bytes after the last object are not looked at
    // here.
    if (m_objectsRead == m_header.count)
        return Next::End;
    const qsizetype left = m_file.size() - m_position;
    if (left < kObjectHeaderSize)
        return Stop();
    const uint8_t *at = BytesAt(m_file, m_position);
    object.header = ObjectHeader::Parse(at);
    const qsizetype size = object.header.size;
    // A size below 32 would give a negative body size and could leave m_position where it is; a
    // size beyond left would read past the buffer.
    if (size < kObjectHeaderSize || size > left)
        return Stop();
    const qsizetype bodySize = size - kObjectHeaderSize;
    object.body = m_file.mid(m_position + kObjectHeaderSize, bodySize);
    // A wrong sum does not stop the walk; the flag travels with the object and the caller decides
    // what to do, as Judge does.
    object.checksumHolds = ObjectChecksum(at, at + kObjectHeaderSize, bodySize) == object.header.checksum;
    m_position += size;
    ++m_objectsRead;
    return Next::Object;
}

MemoryFileReader::Verdict MemoryFileReader::Judge(std::vector<MemoryObject> *objects, size_t most)
{
    if (!ReadHeader())
        return Verdict::BadHeader;
    if (!ChecksumHolds())
        return Verdict::BadSum;
    MemoryObject object;
    Next next = Next::End;
    while ((next = NextObject(object)) == Next::Object) {
        if (!object.checksumHolds)
            return Verdict::BadObject;
        // Objects past `most` are still read and their sums checked, so the verdict covers the
        // whole file even when few are kept.
        if (objects && objects->size() < most)
            objects->push_back(object);
    }
    // The loop also ends on Malformed, from a bad header state or object size, and that is
    // reported as BadObject too.
    return next == Next::End ? Verdict::Sound : Verdict::BadObject;
}

std::optional<std::array<QByteArray, 4>> MemoryFileReader::PathNames() const
{
    // Four 9-byte slots follow the header, so 32 + 36 = 68 bytes are needed; strnlen caps each
    // name at 9 bytes when a slot has no NUL.
    if (m_file.size() < kMemoryHeaderSize + 4 * 9)
        return std::nullopt;
    std::array<QByteArray, 4> names;
    for (int i = 0; i < 4; ++i) {
        const char *name = m_file.constData() + kMemoryHeaderSize + 9 * i;
        names[size_t(i)] = QByteArray(name, qsizetype(strnlen(name, 9)));
    }
    return names;
}
