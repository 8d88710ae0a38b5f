#pragma once
// A freshly seeded development gateway database in a temporary folder: what the gateway's
// records say about the content (models and their options, the palace game's deal, world
// scenes and their landmarks) and every content file its records name.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "devgateway/Store.h"
#include "support/TestSupport.h"

namespace contenttest {

class SeededGateway : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    devgateway::Store& Store() { return *store; }
    // Every content path any seeded record holds (single paths and lists of paths), relative to
    // the content folder.
    std::set<std::string> ReferencedFiles();

    testsupport::TempDir temp{"orvex-content-test"};
    std::filesystem::path folder = temp.Path();
    std::string databasePath;
    std::unique_ptr<devgateway::Store> store;
};

}  // namespace contenttest
