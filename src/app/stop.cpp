/*
 * Builds the two kinds of Stop and chooses the line shown: the error's debugging form when an
 * error is held, otherwise the branch's own line.
 */
#include "app/stop.hpp"

#include <utility>

namespace marvane {

Stop::Stop(AppError error) : error(std::move(error)) {}

Stop Stop::with_line(std::string line, int status) {
  Stop stop;
  stop.status = status;
  stop.line = std::move(line);
  return stop;
}

std::string Stop::text() const { return error ? "Error: " + error->debug : line; }

}  // namespace marvane
