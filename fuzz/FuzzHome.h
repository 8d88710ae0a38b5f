#pragma once
// What the fuzz targets that run the module share: a folder of their own for the cache, the
// persistent files and a copy of the development settings whose gateway and content addresses
// point at a closed loopback port, so no input ever reaches a server.

#include <string>

namespace fuzzhome {

struct Home {
    std::string dir;          // removed when the process ends
    std::string configFile;   // the development settings, addresses closed
    std::string resourceDir;  // the app resources of the source tree
};

const Home& Get();

}  // namespace fuzzhome
