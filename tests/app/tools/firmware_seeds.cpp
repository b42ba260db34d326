// Writes real firmware files into the folder given, one folder each: the
// ones the simulator's demo offers (the header layout and the ISA parts'),
// and one of each layout it does not (one sum of all words, no version).
// The firmware fuzzer's seeds.
#include "gensim/DemoPreset.h"
#include "gensim/FirmwareImage.h"

#include <filesystem>
#include <fstream>

namespace {

bool Put(const std::filesystem::path &folder, const gensim::firmware::Image &image)
{
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "Firmware.bin", std::ios::binary);
    out.write(reinterpret_cast<const char *>(image.data()), std::streamsize(image.size()));
    return bool(out);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    const bool written = !gensim::writeDemoFirmware(folder.string()).empty()
                      && Put(folder / "one-sum-3.5", gensim::firmware::makeHeaderImage(3.5, 4096, 7))
                      && Put(folder / "no-version", gensim::firmware::makeNoVersionImage(8));
    return written ? 0 : 1;
}
