#include "platform/assets.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/image.h"

namespace ewt {

namespace fs = std::filesystem;

Assets::Assets(std::string root) : root_(std::move(root)) {}

void Assets::set_root(std::string root) {
  root_ = std::move(root);
  cache_.clear();
}

std::string_view Assets::normal(std::string_view path) {
  constexpr std::string_view kTop = "assets/";
  if (path.substr(0, kTop.size()) == kTop) path.remove_prefix(kTop.size());
  if (path == "assets") path = {};
  return path;
}

bool Assets::check_path(std::string_view path, std::string* reason) {
  auto refuse = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (path.empty()) return refuse("the path is empty");
  if (path.front() == '/') return refuse("absolute paths are not asset paths");
  if (path.find('\0') != std::string_view::npos) return refuse("the path holds a NUL character");
  if (path.find('\\') != std::string_view::npos) return refuse("asset paths use '/' only");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty()) return refuse("the path has an empty part");
    if (part == "..") return refuse("the path climbs out with \"..\"");
    if (part == ".") return refuse("the path has a \".\" part");
    start = end + 1;
  }
  return true;
}

void Assets::set_warning_sink(WarningSink sink) { sink_ = std::move(sink); }

void Assets::warn_once(const std::string& text) {
  if (!warned_.insert(text).second) return;
  if (sink_) {
    sink_(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

void Assets::register_image_generator(std::string path, Generator make) {
  exact_[std::string(normal(path))] = std::move(make);
  cache_.clear();
}

void Assets::register_prefix_generator(std::string prefix, PrefixGenerator make) {
  if (prefix.rfind("assets/", 0) == 0) prefix.erase(0, 7);
  auto at = std::find_if(prefixed_.begin(), prefixed_.end(),
                         [&](const auto& p) { return p.first.size() < prefix.size(); });
  prefixed_.insert(at, {std::move(prefix), std::move(make)});
  cache_.clear();
}

void Assets::set_generators_enabled(bool on) {
  if (on == generators_on_) return;
  generators_on_ = on;
  cache_.clear();
}

bool Assets::exists(std::string_view path) {
  path = normal(path);
  std::string why;
  if (!check_path(path, &why)) {
    warn_once("refused asset path \"" + std::string(path) + "\": " + why);
    return false;
  }
  std::error_code ec;
  if (fs::is_regular_file(fs::path(root_) / std::string(path), ec)) return true;
  if (!generators_on_) return false;
  return find_image(std::string(path), false) != nullptr;
}

std::shared_ptr<const Image> Assets::load_image(std::string_view path) {
  path = normal(path);
  std::string why;
  if (!check_path(path, &why)) {
    warn_once("refused asset path \"" + std::string(path) + "\": " + why);
    return nullptr;
  }
  return find_image(std::string(path), true);
}

std::shared_ptr<const Image> Assets::find_image(const std::string& path, bool report_missing) {
  auto hit = cache_.find(path);
  if (hit == cache_.end()) {
    std::shared_ptr<const Image> found;
    std::error_code ec;
    fs::path file = fs::path(root_) / path;
    if (fs::is_regular_file(file, ec)) {
      auto img = std::make_shared<Image>();
      std::string reason;
      if (Image::load_png(file.string(), *img, reason) && !img->empty()) {
        found = std::move(img);
      } else {
        warn_once("bad art " + path + ": " + (reason.empty() ? "no picture in the file" : reason));
      }
    }
    if (!found && generators_on_) found = generate(path);
    hit = cache_.emplace(path, std::move(found)).first;
  }
  if (!hit->second && report_missing) warn_once("missing art " + path);
  return hit->second;
}

std::shared_ptr<const Image> Assets::generate(const std::string& path) {
  if (auto it = exact_.find(path); it != exact_.end() && it->second) {
    Image img = it->second();
    if (!img.empty()) return std::make_shared<const Image>(std::move(img));
  }
  for (auto& [prefix, make] : prefixed_) {
    if (!make || path.compare(0, prefix.size(), prefix) != 0) continue;
    Image img = make(path);
    if (!img.empty()) return std::make_shared<const Image>(std::move(img));
  }
  return nullptr;
}

std::vector<std::string> Assets::list_folder(std::string_view folder) {
  folder = normal(folder);
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  std::vector<std::string> names;
  std::string why;
  if (!folder.empty() && !check_path(folder, &why)) {
    warn_once("refused asset path \"" + std::string(folder) + "\": " + why);
    return names;
  }
  std::error_code ec;
  fs::path dir = fs::path(root_) / std::string(folder);
  if (fs::is_directory(dir, ec)) {
    fs::directory_iterator it(dir, ec), end;
    while (!ec && it != end) {
      std::string name = it->path().filename().string();
      if (!name.empty() && name.front() != '.') names.push_back(std::move(name));
      it.increment(ec);
    }
  }
  if (generators_on_) {
    std::string under = folder.empty() ? std::string() : std::string(folder) + "/";
    for (const auto& [path, make] : exact_) {
      if (path.size() <= under.size() || path.compare(0, under.size(), under) != 0) continue;
      std::string rest = path.substr(under.size());
      names.push_back(rest.substr(0, rest.find('/')));
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace ewt
