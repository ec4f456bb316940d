% The vector and matrix gateways in GNU Octave: results of small integers
% (exact, so they can be told in advance), the edge sizes, and bad calls
% refused with the gateway's error while the caller's arrays stay as they were.
1;
addpath(fileparts(mfilename('fullpath')));

% A run of numbers of precision w holding the integers v.
function x = run_of(v, w)
  x = zeros(1, numel(v) * (w + 1), 'uint64');
  for k = 1:numel(v)
    t = zeros(1, w + 1, 'uint64');
    morvel_float_ltolv(t, v(k), w);
    x((k - 1) * (w + 1) + (1:w + 1)) = t;
  end
end

bias = 0x3FFFFFFFFFFFFFFFu64;
w = 2;

% ---- reductions ----
x = run_of(1:5, w);
out = zeros(1, w + 1, 'uint64');
morvel_mex_sum_vector(out, x, 5, w);
expect_equal(out, run_of(15, w), 'sum_vector');
out = zeros(1, w + 1, 'uint64');
morvel_mex_prod_vector(out, x, 5, w);
expect_equal(out, run_of(120, w), 'prod_vector');
for len = [0 1]
  out = zeros(1, w + 1, 'uint64');
  morvel_mex_sum_vector(out, x, len, w);
  expect_equal(out, x(1:w + 1), sprintf('sum_vector, len %d', len));
end
A = run_of([1 2 3, 4 5 6], w);  % 3 x 2, column-major
out = zeros(1, 2 * (w + 1), 'uint64');
morvel_mex_sum_matrix(out, A, 3, 2, w);
expect_equal(out, run_of([6 15], w), 'sum_matrix');
out = zeros(1, 2 * (w + 1), 'uint64');
morvel_mex_prod_matrix(out, A, 0, 2, w);
expect_equal(out, run_of([1 1], w), 'prod_matrix, r = 0: copies of A''s first number');

% ---- elementwise, in place ----
x = run_of([1 2 3], w);
morvel_mex_times_vs(x, x, run_of(-2, w), 3, w);
expect_equal(x, run_of([-2 -4 -6], w), 'times_vs in place');
y = run_of([10 20 30], w);
morvel_mex_plus_vv(y, x, y, 3, w);
expect_equal(y, run_of([8 16 24], w), 'plus_vv into y');

% ---- dot and mtimes ----
d = run_of(99, w); work = zeros(1, w + 1, 'uint64');
morvel_mex_dot(d, run_of([1 2 3, 4 5 6], w), 3, w, work);
expect_equal(d, run_of(32, w), 'dot');
expect_equal(work, run_of(18, w), 'dot leaves the last product in work');
morvel_mex_dot(d, zeros(1, 0, 'uint64'), 0, w, zeros(1, 0, 'uint64'));
expect_equal(d, zeros(1, w + 1, 'uint64'), 'dot of length 0 is +0');

Am = [1 2 3 4; 5 6 7 8; 9 10 11 12]; Bm = [1 -1; 2 0; 3 1; 4 2];
A = run_of(reshape(Am', 1, []), w);  % row-major
B = run_of(Bm(:)', w);               % column-major
Cm = Am * Bm;
C = zeros(1, 6 * (w + 1), 'uint64'); work = zeros(1, w + 1, 'uint64');
morvel_mex_mtimes(C, A, B, 3, 4, 2, w, work);
expect_equal(C, run_of(Cm(:)', w), 'mtimes 3x4 by 4x2');
C = run_of(1:6, w);
morvel_mex_mtimes(C, zeros(1, 0, 'uint64'), zeros(1, 0, 'uint64'), 3, 0, 2, w, zeros(1, 0, 'uint64'));
expect_equal(C, zeros(1, 6 * (w + 1), 'uint64'), 'mtimes with k = 0');

% ---- Hilbert reciprocals and random numbers ----
h = zeros(1, 3 * (w + 1), 'uint64');
morvel_mex_hilb(h, 3, w);
expect_equal(h, [bias, 0, 0, bias - 1, 0, 0, bias - 2, 0x5555555555555555u64, 0x5555555555555555u64], 'hilb 3');
r = run_of(7, w);
morvel_mex_rand(r, 0, w);
expect_equal(r, run_of(7, w), 'rand of 0 numbers');
r = zeros(1, 4 * (w + 1), 'uint64');
morvel_mex_rand(r, 4, w);
e = r(1:w + 1:end);
if any(e < 0x3FFFFFFFFFFFFC00u64 | e > bias)
  error('lumval_test:rand', 'exponent words out of range: %s', sprintf('%x ', e));
end

% ---- bad calls: an Octave error, nothing written, the session goes on ----
one = run_of(1, w); two = run_of([1 1], w);
C = zeros(1, w + 1, 'uint64'); S = C;  % S shares C's storage until one is changed
calls = {
  'lumval:morvel_mex_sum_vector:nrhs', @() morvel_mex_sum_vector(C, one, 1)
  'lumval:morvel_mex_plus_vv:class', @() morvel_mex_plus_vv(C, {1, 2, 3}, one, 1, w)
  'lumval:morvel_mex_prod_matrix:precision', @() morvel_mex_prod_matrix(C, one, 1, 1, 0)
  'lumval:morvel_mex_times_vv:precision', @() morvel_mex_times_vv(C, one, one, 1, 18505)
  'lumval:morvel_mex_rand:precision', @() morvel_mex_rand(C, 1, 0)
  'lumval:morvel_mex_dot:precision', @() morvel_mex_dot(C, two, 1, 2^31, one)
  'lumval:morvel_mex_times_vs:size', @() morvel_mex_times_vs(C, one, one, 2^31, w)
  'lumval:morvel_mex_mtimes:size', @() morvel_mex_mtimes(C, one, one, 1, 2^30, 1, w, one)
  'lumval:morvel_mex_hilb:size', @() morvel_mex_hilb(C, 2, w)
  'lumval:morvel_mex_dot:size', @() morvel_mex_dot(C, one, 1, w, one)
  'lumval:morvel_mex_mtimes:overlap', @() morvel_mex_mtimes(C, S, one, 1, 1, 1, w, zeros(1, w + 1, 'uint64'))
  'lumval:morvel_mex_dot:overlap', @() morvel_mex_dot(C, two, 1, w, S)
  'lumval:morvel_mex_plus_vs:overlap', @() morvel_mex_plus_vs(two, two, two, 2, w)
};
for k = 1:rows(calls)
  expect_error(calls{k, 1}, calls{k, 2});
end
expect_equal(C, zeros(1, w + 1, 'uint64'), 'C after the refused calls');
expect_equal(two, run_of([1 1], w), 'two after the refused calls');
expect_equal(one, run_of(1, w), 'one after the refused calls');
