// The offline program's command line: the shell's option-value reader (app/LineaComandos.h)
// with three physics options of its own. Online options have no effect here; right after one of
// the two valued options they count as its missing value, which ends the program. Bad numbers are
// clamped, never fatal.
#pragma once

#include <string>
#include <vector>

/// The throw multiplier of a "--use_cut_throw_mult" value: the decimal integer n at its start
/// (0 when none), clamped to 0..100, gives 10 - 9 n / 100.
double multiplicadorCorte(const std::string& valor);

/// The restitution of a "--ball_cf_restitution" value: the decimal real at its start (0 when
/// none) held to 0.8..1.0.
double restitucionBolas(const std::string& valor);

/// Reads every argument, the program's name included: "--use_new_cushion_model" turns the finer
/// physics on, "--use_cut_throw_mult" and "--ball_cf_restitution" set the ball-ball response
/// values (the last occurrence wins). False when a missing value ended the reading (after
/// fatalError "Error, parameter not especified").
bool parsearLineaComandosOffline(const std::vector<std::string>& argumentos);
