#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {

namespace {

namespace fs = std::filesystem;

// 32 upper-case hexadecimal digits of the file, read in pieces.
std::string Md5OfFile(const fs::path& file) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
  std::ifstream in(file, std::ios::binary);
  std::vector<char> piece(64 * 1024);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (in.gcount() > 0) {
      EVP_DigestUpdate(context.get(), piece.data(), static_cast<size_t>(in.gcount()));
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest, &length);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", digest[i]);
    hex += two;
  }
  return hex;
}

bool IsVersionFolder(const fs::path& folder) {
  const std::string name = folder.filename().string();
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Describes every "<versionCode>/<name>.zip" below the package folder as a package of type
// "all" and serves its bytes under "/cdn/<versionCode>/<name>.zip". Written by hand, so that a
// key the client misreads shows.
void PublishPackages(Gateway& gateway) {
  const fs::path root = gateway.PackageFolder();
  // A build without the sample's package publishes none, and the gateway still starts.
  std::error_code missing;
  if (!fs::is_directory(root, missing)) return;
  std::vector<fs::path> folders;
  for (const auto& item : fs::directory_iterator(root)) {
    if (item.is_directory() && IsVersionFolder(item.path())) folders.push_back(item.path());
  }
  std::sort(folders.begin(), folders.end());
  nlohmann::ordered_json configs = nlohmann::ordered_json::array();
  for (const auto& folder : folders) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    std::vector<fs::path> zips;
    for (const auto& item : fs::directory_iterator(folder)) {
      if (item.is_regular_file() && item.path().extension() == ".zip") zips.push_back(item.path());
    }
    std::sort(zips.begin(), zips.end());
    const std::string version = folder.filename().string();
    for (const auto& zip : zips) {
      const std::string name = zip.filename().string();
      const std::string route = "/cdn/" + version + "/" + name;
      nlohmann::ordered_json file;
      file["cdn"] = gateway.BaseUrl() + route;
      file["md5"] = Md5OfFile(zip);
      file["size"] = fs::file_size(zip);
      file["originName"] = name;
      file["rollback"] = false;
      files.push_back(file);
      gateway.Handle("GET", route, [zip](const GatewayRequest&) {
        GatewayReply reply;
        reply.contentType = "application/zip";
        reply.file = zip;
        return reply;
      });
    }
    if (files.empty()) continue;
    nlohmann::ordered_json config;
    config["type"] = "all";
    config["versionCode"] = std::stoi(version);
    config["rollback"] = false;
    config["files"] = files;
    configs.push_back(config);
  }
  nlohmann::ordered_json document;
  document["Hotfix"]["configs"] = configs;
  gateway.SetDocument("configurations", document.dump());
}

}  // namespace

void AddConfiguratorService(Gateway& gateway) {
  if (!gateway.PackageFolder().empty()) PublishPackages(gateway);
  const auto handler = [&gateway](const GatewayRequest& request) {
    // The set is a JSON document carried as a string inside the reply.
    nlohmann::ordered_json reply;
    reply["gameVersion"] = request.Header("x-game-version").value_or("1.0.0");
    reply["configurations"] = gateway.Document("configurations", "{}");
    return GatewayReply::Json(reply.dump());
  };
  gateway.Handle("GET", "/Configurator/Configurations", handler);
  gateway.Handle("POST", "/Configurator/Configurations", handler);
}

}  // namespace qm::sandbox
