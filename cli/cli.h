// The frame of mirabook-cli, for the command groups to include in one line. Each piece has
// its own file:
//   errors.h             UsageError (exit 2) and Refused (exit 1)
//   args.h               a command's options and arguments; dates and whole numbers
//   output.h             rows printed as text, CSV or JSON
//   cli_prompts.h        messages and questions on a terminal
//   terminal_progress.h  the progress bar
//   session.h            global options, company services and log-on
//   password_input.h     passwords from the terminal or a file
//   command_table.h      the table the command groups register in (commands.h)
//
// Every command prints its result on stdout; messages and errors go to stderr as one
// line each. Exit codes: 0 done, 1 refused or failed (nothing changed), 2 usage error.
#pragma once

#include "cli/args.h"
#include "cli/cli_prompts.h"
#include "cli/command_table.h"
#include "cli/errors.h"
#include "cli/output.h"
#include "cli/password_input.h"
#include "cli/session.h"
#include "cli/terminal_progress.h"
