// Checks of a rule set's state record in its serial form, shared by the tests of every rule
// set: a record read back uses every byte and writes the same bytes again, and a record that
// refuses malformed bytes is left exactly as it was.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "foundation/BadRecord.h"
#include "foundation/ByteCursor.h"
#include "foundation/ByteVector.h"

namespace tiros {

/// The serial form of state record `estado`.
template <class Estado>
ByteVector serie(const Estado& estado) {
    ByteVector bytes;
    estado.serialize(bytes);
    return bytes;
}

/// `bytes` read into a fresh record of type Estado; checks that the reader used them all and
/// that the record read writes the same bytes again.
template <class Estado>
Estado releer(const ByteVector& bytes) {
    Estado leido;
    ByteCursor cursor(bytes);
    leido.deserialize(cursor);
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_EQ(serie(leido), bytes);
    return leido;
}

/// Checks that a fresh record of type Estado refuses each of `malos` with BadRecord and is left
/// as it was (its serial form unchanged).
template <class Estado>
void rechazados(const std::vector<ByteVector>& malos) {
    for (std::size_t i = 0; i < malos.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "malformed record " << i);
        Estado destino;
        const ByteVector antes = serie(destino);
        ByteCursor cursor(malos[i]);
        EXPECT_THROW(destino.deserialize(cursor), BadRecord);
        EXPECT_EQ(serie(destino), antes);
    }
}

}  // namespace tiros
