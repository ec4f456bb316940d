% The elementary function gateways in GNU Octave: values against Octave's own
% doubles, in-place use, signed zeros and dirty work arrays; domain errors and
% bad calls refused with the gateway's error, nothing written, the session
% going on.
1;
addpath(fileparts(mfilename('fullpath')));

function x = lv(v, n)
  x = zeros(1, n + 1, 'uint64');
  morvel_float_dtolv(v, x, n);
end

% r = name(x) at precision n with fresh work (and table) arrays.
function r = apply(name, x, n, work_words, table)
  r = zeros(1, n + 1, 'uint64');
  work = zeros(1, work_words, 'uint64');
  if table
    feval(name, r, x, n, work, zeros(1, 500 * (n + 2), 'uint64'));
  else
    feval(name, r, x, n, work);
  end
end

n = 3;
functions = {
  'morvel_float_sqrt', 4 * n + 8, false, @sqrt, 2
  'morvel_float_exp', 2 * n + 4, false, @exp, 1
  'morvel_float_sin', 2 * n + 4, false, @sin, 1
  'morvel_float_cos', 2 * n + 4, false, @cos, 1
  'morvel_float_log', 3 * n + 6, true, @log, 2
  'morvel_float_atan', 2 * n + 4, true, @atan, 1
  'morvel_float_asin', 5 * n + 10, false, @asin, 0.5
};
for k = 1:rows(functions)
  [name, words, table, reference, v] = functions{k, :};
  expect_equal(morvel_float_lvtod(apply(name, lv(v, n), n, words, table)), reference(v), sprintf('%s(%g)', name, v));
end

r = zeros(1, n + 1, 'uint64');
morvel_float_pow(r, lv(2, n), lv(0.5, n), n, zeros(1, 3 * n + 6, 'uint64'), zeros(1, 500 * (n + 2), 'uint64'));
expect_equal(morvel_float_lvtod(r), sqrt(2), 'pow(2, 0.5)');
morvel_float_pow(r, lv(-2, n), lv(3, n), n, zeros(1, 3 * n + 6, 'uint64'), zeros(1, 500 * (n + 2), 'uint64'));
expect_equal(morvel_float_lvtod(r), -8, 'pow(-2, 3)');

% log twice with one table: the second call finds the rows the first filled.
table = zeros(1, 500 * (n + 2), 'uint64');
first = zeros(1, n + 1, 'uint64'); second = zeros(1, n + 1, 'uint64');
morvel_float_log(first, lv(0.8, n), n, zeros(1, 3 * n + 6, 'uint64'), table);
filled = table;
morvel_float_log(second, lv(0.8, n), n, zeros(1, 3 * n + 6, 'uint64'), table);
expect_equal(second, first, 'log with a filled table');
expect_equal(table, filled, 'the table after the second call');
if nnz(table(n + 3:end)) == 0
  error('lumval_test:table', 'the first call filled no row of the table');
end

% sqrt in place; sin(-0) = -0; cos(+0) = 1.
x = lv(2, n);
morvel_float_sqrt(x, x, n, zeros(1, 4 * n + 8, 'uint64'));
expect_equal(x, apply('morvel_float_sqrt', lv(2, n), n, 4 * n + 8, false), 'sqrt in place');
r = apply('morvel_float_sin', lv(-0, n), n, 2 * n + 4, false);
expect_equal(r(1), 0x8000000000000000u64, 'sin(-0)');
expect_equal(apply('morvel_float_cos', lv(0, n), n, 2 * n + 4, false), lv(1, n), 'cos(+0)');

% A dirty work array gives the result of a clean one.
r = zeros(1, n + 1, 'uint64'); work = repmat(0xA5A5A5A5A5A5A5A5u64, 1, 2 * n + 4);
morvel_float_exp(r, lv(0.75, n), n, work);
expect_equal(r, apply('morvel_float_exp', lv(0.75, n), n, 2 * n + 4, false), 'exp with a dirty work array');

% ---- refused: an Octave error, nothing written, the session goes on ----
r = zeros(1, n + 1, 'uint64'); work = zeros(1, 5 * n + 10, 'uint64');
calls = {
  'lumval:morvel_float_sqrt:domain', @() morvel_float_sqrt(r, lv(-2, n), n, work)
  'lumval:morvel_float_sqrt:domain', @() morvel_float_sqrt(r, lv(-0, n), n, work)
  'lumval:morvel_float_log:domain', @() morvel_float_log(r, lv(0, n), n, work, zeros(1, 500 * (n + 2), 'uint64'))
  'lumval:morvel_float_log:domain', @() morvel_float_log(r, lv(-1, n), n, work, zeros(1, 500 * (n + 2), 'uint64'))
  'lumval:morvel_float_asin:domain', @() morvel_float_asin(r, lv(1 + eps, n), n, work)
  'lumval:morvel_float_asin:domain', @() morvel_float_asin(r, lv(-Inf, n), n, work)
  'lumval:morvel_float_pow:domain', @() morvel_float_pow(r, lv(-2, n), lv(0.5, n), n, work, zeros(1, 500 * (n + 2), 'uint64'))
  'lumval:morvel_float_pow:overlap', @() morvel_float_pow(r, lv(2, n), r, n, work, zeros(1, 500 * (n + 2), 'uint64'))
  'lumval:morvel_float_atan:size', @() morvel_float_atan(r, lv(1, n), n, work, zeros(1, 500 * (n + 2) - 1, 'uint64'))
  'lumval:morvel_float_sqrt:nrhs', @() morvel_float_sqrt(r, lv(2, n), n)
  'lumval:morvel_float_exp:precision', @() morvel_float_exp(zeros(1, 1024, 'uint64'), zeros(1, 1024, 'uint64'), 1023, work)
  'lumval:morvel_float_sin:size', @() morvel_float_sin(r, lv(1, n), n, zeros(1, 2 * n + 3, 'uint64'))
  'lumval:morvel_float_cos:overlap', @() morvel_float_cos(work, lv(1, n), n, work)
};
for k = 1:rows(calls)
  expect_error(calls{k, 1}, calls{k, 2});
end
expect_equal(r, zeros(1, n + 1, 'uint64'), 'r after the refused calls');
expect_equal(work, zeros(1, 5 * n + 10, 'uint64'), 'work after the refused calls');
