// What a card's serial line put out, as the output of a firmware event's
// answer: pauses become due times counted from the answer; a firmware that
// stands still answers late.
#pragma once

#include "gensim/SerialLine.h"

#include "DriverWire.h"

#include <chrono>

namespace gensim {

// Appends out's bytes to answer.output; a reply beyond what one answer
// carries is cut, as a full buffer would cut it.
void addCardOutput(SerialOutput out, driver::FirmwareEventAnswer& answer);

// A firmware that stands still until `until` does all it answered then:
// every change and output of the answer comes that much later.
void delayAnswer(driver::FirmwareEventAnswer& answer, std::chrono::steady_clock::time_point until);

} // namespace gensim
