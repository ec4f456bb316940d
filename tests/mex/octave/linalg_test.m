% The linear-algebra gateways in GNU Octave: inverse, Gaussian elimination,
% LU, determinant, QR and SVD on row-major runs of numbers in uint64 arrays;
% bad calls are Octave errors and the session goes on.
1;
addpath(fileparts(mfilename('fullpath')));

function A = from_run(r, rows, cols, w)
  A = zeros(rows, cols);
  for i = 1:rows
    for j = 1:cols
      k = ((i - 1) * cols + j - 1) * (w + 1);
      A(i, j) = morvel_float_lvtod(r(k + (1:w + 1)));
    end
  end
end

function close_to(got, expected, what)
  if any(abs(got(:) - expected(:)) > 1e-15 * max(1, max(abs(expected(:)))))
    error('lumval_test:mismatch', '%s: got %s, expected %s', what, mat2str(got), mat2str(expected));
  end
end

w = 2;

% ---- inverse: [A anything] becomes [U inv(A)] ----
M = to_run([1 2 7 7; 3 4 7 7], w);
morvel_mex_inv(M, 2, w, zeros(1, 2 * (w + 1), 'uint64'));
expect_equal(from_run(M, 2, 4, w), [3 4 -2 1; 0 2/3 1.5 -0.5], 'inv([1 2; 3 4])');

% ---- Gaussian elimination: A*X = B, two right-hand columns ----
A = [4 -2 1; -2 4 -2; 1 -2 4]; B = [11 1; -16 0; 17 2];
M = to_run([A B], w);
morvel_mex_gaussian_elimination(M, 3, 2, w, zeros(1, 2 * (w + 1), 'uint64'));
X = from_run(M, 3, 5, w)(:, 4:5);
if max(abs(X(:) - reshape(A \ B, [], 1))) > 1e-14
  error('lumval_test:mismatch', 'elimination: %s', mat2str(X));
end

% ---- LU: L and U in place, 0-based pivot rows ----
a = to_run([0 1; 2 3], w); piv = zeros(1, 2, 'int64');
morvel_mex_lu(a, 2, 2, piv, w, zeros(1, 4 * (w + 1), 'uint64'));
expect_equal(piv, int64([1 0]), 'lu pivots');
expect_equal(from_run(a, 2, 2, w), [2 3; 0 1], 'lu factors');

% Work arrays only where they are used: none at n = 0 or 1 (elimination) and
% at m = 0 or n = 0 (LU).
morvel_mex_inv(zeros(1, 0, 'uint64'), 0, w, zeros(1, 0, 'uint64'));
morvel_mex_gaussian_elimination(zeros(1, 0, 'uint64'), 0, 2, w, zeros(1, 0, 'uint64'));
M = to_run([4 8], w);
morvel_mex_gaussian_elimination(M, 1, 1, w, zeros(1, 0, 'uint64'));
expect_equal(from_run(M, 1, 2, w), [4 2], 'elimination at n = 1 without work');
morvel_mex_lu(zeros(1, 0, 'uint64'), 0, 2, zeros(1, 0, 'int64'), w, zeros(1, 0, 'uint64'));
piv = zeros(1, 2, 'int64');
morvel_mex_lu(zeros(1, 0, 'uint64'), 2, 0, piv, w, zeros(1, 0, 'uint64'));
expect_equal(piv, int64([0 1]), 'lu pivots at n = 0');

% ---- determinant: sign from the exchanges, the singular endings, N = 0 ----
d = zeros(1, w + 1, 'uint64');
morvel_mex_det(to_run([0 1; 1 0], w), 2, w, d);
expect_equal(morvel_float_lvtod(d), -1, 'det of an exchange');
d = zeros(1, w + 1, 'uint64');
morvel_mex_det(to_run([1 2; 2 4], w), 2, w, d);
expect_equal(d(1), 0x8000000000000000u64, 'det of a singular matrix: -0');
d = zeros(1, w + 1, 'uint64') + 7;
morvel_mex_det(to_run([0 1; 0 2], w), 2, w, d);
expect_equal(d, zeros(1, w + 1, 'uint64'), 'det with a zero column: +0, every word');
d = zeros(1, w + 1, 'uint64');
morvel_mex_det(zeros(0, 0, 'uint64'), 0, w, d);
expect_equal(morvel_float_lvtod(d), 1, 'det of the empty matrix');

% ---- QR: A = Q*R, R in its own array or packed into A ----
A = [3 1; 4 2; 0 2];
a = to_run(A, w); Q = zeros(1, 6 * (w + 1), 'uint64'); R = zeros(1, 4 * (w + 1), 'uint64');
morvel_mex_qr(a, 3, 2, w, Q, R, 1, 1);
Qd = from_run(Q, 3, 2, w); Rd = from_run(R, 2, 2, w);
close_to(Qd * Rd, A, 'Q*R');
close_to(Qd' * Qd, eye(2), 'Q''*Q');
expect_equal(Rd(1, 1), -5, 'R(1,1)');
a = to_run([3; 4], w); Q = zeros(1, 2 * (w + 1), 'uint64'); R = zeros(1, w + 1, 'uint64') + 7;
morvel_mex_qr(a, 2, 1, w, Q, R, 1, 0);
expect_equal(R, zeros(1, w + 1, 'uint64') + 7, 'wantR = 0 leaves R');
close_to(from_run(a, 2, 1, w), [-5; 0.8], 'packed: R on the diagonal');

% ---- SVD: descending singular values, A = U*S*V'' ----
for shape = {[3 0; 0 4], [1 2; 3 4; 5 6], [1 2 3; 4 5 6]}
  A = shape{1}; [m, n] = size(A); mn = min(m, n); p = min(m + 1, n);
  a = to_run(A, w); U = zeros(1, m * mn * (w + 1), 'uint64'); s = zeros(1, p * (w + 1), 'uint64');
  V = zeros(1, n * n * (w + 1), 'uint64');
  morvel_mex_svd(a, m, n, w, U, s, V, 1, 1);
  sd = from_run(s, 1, p, w); Ud = from_run(U, m, mn, w); Vd = from_run(V, n, n, w);
  close_to(sd(1:mn), svd(A)', sprintf('singular values of %s', mat2str(A)));
  close_to(Ud * diag(sd(1:mn)) * Vd(:, 1:mn)', A, sprintf('U*S*V'' of %s', mat2str(A)));
  close_to(Vd' * Vd, eye(n), sprintf('V''*V of %s', mat2str(A)));
end
s = zeros(1, 2 * (w + 1), 'uint64'); U = zeros(1, 4 * (w + 1), 'uint64') + 7;
morvel_mex_svd(to_run([3 0; 0 4], w), 2, 2, w, U, s, zeros(0, 0, 'uint64'), 0, 0);
expect_equal(from_run(s, 1, 2, w), [4 3], 'singular values without U and V');
expect_equal(U, zeros(1, 4 * (w + 1), 'uint64') + 7, 'wantU = 0 leaves U');

% ---- bad calls: an error each, arguments untouched, the session goes on ----
M = to_run([1 2; 3 4], w); before = M;
expect_error('lumval:morvel_mex_inv:size', @() morvel_mex_inv(M, 2, w, zeros(1, 6, 'uint64')));
expect_equal(M, before, 'a refused inverse touches nothing');
expect_error('lumval:morvel_mex_gaussian_elimination:nrhs', @() morvel_mex_gaussian_elimination(M, 2, 0, w));
expect_error('lumval:morvel_mex_lu:overlap', @() morvel_mex_lu(M, 1, 1, zeros(1, 1, 'int64'), w, M));
expect_error('lumval:morvel_mex_lu:precision', @() morvel_mex_lu(M, 1, 1, zeros(1, 1, 'int64'), 0, zeros(1, 9, 'uint64')));
expect_error('lumval:morvel_mex_lu:class', @() morvel_mex_lu(M, 1, 1, zeros(1, 1), w, zeros(1, 9, 'uint64')));
expect_error('lumval:morvel_mex_det:size', @() morvel_mex_det(M, 2^31, w, zeros(1, 3, 'uint64')));
expect_error('lumval:morvel_mex_det:class', @() morvel_mex_det({M}, 1, w, zeros(1, 3, 'uint64')));
expect_error('lumval:morvel_mex_qr:size', @() morvel_mex_qr(M, 2, 2, w, zeros(1, 3, 'uint64'), M, 1, 0));
expect_error('lumval:morvel_mex_qr:overlap', @() morvel_mex_qr(M, 2, 2, w, M, zeros(1, 12, 'uint64'), 1, 0));
expect_error('lumval:morvel_mex_svd:nrhs', @() morvel_mex_svd(M, 2, 2, w, M, M, M, 0));
expect_error('lumval:morvel_mex_svd:size', @() morvel_mex_svd(M, 2, 2, w, M, zeros(1, 5, 'uint64'), M, 0, 0));
expect_error('lumval:morvel_mex_svd:precision', @() morvel_mex_svd(M, 1, 1, 1e6, M, M, M, 0, 0));
expect_equal(M, before, 'refused calls touch nothing');
