#pragma once
// A GPIB bus of the stand-in library for one test: its own folder, and the
// environment that points the program's library and the simulator at it, all
// gone with the object.

#include <cstdlib>
#include <filesystem>
#include <string>

class GpibStandInBus {
public:
    // library: the stand-in's shared object (the target's GPIB_STANDIN).
    explicit GpibStandInBus(const char *library)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zot-gpib-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_folder = pattern;
        m_bus = m_folder + "/bus";
        setenv("MORVANE_GPIB_LIBRARY", library, 1);
        setenv("ZOT_GPIB_BUS", m_bus.c_str(), 1);
    }
    ~GpibStandInBus()
    {
        unsetenv("ZOT_GPIB_BUS");
        unsetenv("MORVANE_GPIB_LIBRARY");
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    GpibStandInBus(const GpibStandInBus &) = delete;
    GpibStandInBus &operator=(const GpibStandInBus &) = delete;

    bool IsValid() const { return !m_folder.empty(); }
    // The folder the test may use for its other files.
    const std::string &Folder() const { return m_folder; }
    // Where the simulator opens the bus.
    const std::string &Bus() const { return m_bus; }

private:
    std::string m_folder;
    std::string m_bus;
};
