#include "app/dispatch.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <utility>
#include <variant>

#include "app/app_error.hpp"
#include "app/generate_bc_segments.hpp"
#include "app/output.hpp"
#include "app/profiles.hpp"
#include "app/trajectory_auto_zero.hpp"
#include "app/trajectory_inputs.hpp"
#include "app/trajectory_run.hpp"
#include "cli/marvane_cli.hpp"

namespace marvane {
namespace {

using BranchResult = Result<Unit, AppError>;

BranchResult not_available(std::string_view name) {
  return make_err(AppError::message(std::string(name) + " is not yet available in this build"));
}

BranchResult run_trajectory_branch(const commands::Trajectory& t, UnitSystem units) {
  auto gathered = gather_trajectory_inputs(t, units, trajectory_auto_zero_step);
  if (!gathered.ok()) {
    TrajectoryInputsStop stop = std::move(gathered).error();
    err_write(stop.messages);
    if (!stop.error) exit_process(1);
    return make_err(std::move(*stop.error));
  }
  err_write(gathered->messages);
  if (t.online || t.compare) return not_available("trajectory --online/--compare");
  return run_trajectory(gathered->config);
}

BranchResult run_completions(const commands::Completions& c) {
  out_write(completion_script(c.shell));
  if (!flush_standard_streams() && standard_output_error() != 0) {
    report_output_failure(std::string("failed to write completion file: ") +
                          std::strerror(standard_output_error()));
    exit_process(kInternalFailureStatus);
  }
  return Unit{};
}

// One branch per subcommand, in declaration order.
BranchResult dispatch(Cli cli) {
  const UnitSystem units = cli.units;
  return std::visit(
      [units](auto&& command) -> BranchResult {
        using T = std::decay_t<decltype(command)>;
        if constexpr (std::is_same_v<T, commands::Trajectory>) {
          return run_trajectory_branch(command, units);
        } else if constexpr (std::is_same_v<T, commands::MonteCarlo>) {
          return not_available("monte-carlo");
        } else if constexpr (std::is_same_v<T, commands::Zero>) {
          return not_available("zero");
        } else if constexpr (std::is_same_v<T, commands::EstimateBC>) {
          return not_available("estimate-bc");
        } else if constexpr (std::is_same_v<T, commands::GenerateBCSegments>) {
          return run_generate_bc_segments(command.bc, command.mass, command.diameter, command.model,
                                          command.drag_model, command.output, units);
        } else if constexpr (std::is_same_v<T, commands::TrueVelocity>) {
          return not_available("true-velocity");
        } else if constexpr (std::is_same_v<T, commands::Mpbr>) {
          return not_available("mpbr");
        } else if constexpr (std::is_same_v<T, commands::ComeUps>) {
          return not_available("come-ups");
        } else if constexpr (std::is_same_v<T, commands::WindCard>) {
          return not_available("wind-card");
        } else if constexpr (std::is_same_v<T, commands::Stability>) {
          return not_available("stability");
        } else if constexpr (std::is_same_v<T, commands::RangeTable>) {
          return not_available("range-table");
        } else if constexpr (std::is_same_v<T, commands::Profile>) {
          return run_profile(command.action, units);
        } else {
          static_assert(std::is_same_v<T, commands::Completions>);
          return run_completions(command);
        }
      },
      std::move(cli.command));
}

}  // namespace

void prepare_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one (the lower ones are open
    // by now); place it there explicitly all the same.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
}

int run_marvane(const std::vector<std::string>& argv) {
  try {
    auto parsed = parse_cli(argv);
    if (!parsed.ok()) {
      const cli::Outcome& outcome = parsed.error();
      const std::string text = cli::render_outcome(outcome, cli::stream_wants_colour(outcome.stream));
      if (outcome.stream == cli::OutStream::Stdout) {
        out_write(text);
      } else {
        err_write(text);
      }
      return final_status(outcome.exit_status);
    }
    BranchResult result = dispatch(std::move(parsed).value());
    if (!result.ok()) {
      err_line("Error: " + result.error().debug);
      return final_status(1);
    }
    return final_status(0);
  } catch (const std::exception& e) {
    err_line(std::string("marvane: internal error: ") + e.what());
  } catch (...) {
    err_line("marvane: internal error");
  }
  final_status(kInternalFailureStatus);
  return kInternalFailureStatus;
}

}  // namespace marvane
