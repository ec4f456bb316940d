% The gateways in GNU Octave: results land in the caller's uint64 arrays,
% scalar arguments convert as in MATLAB, nlhs is not read.
addpath(fileparts(mfilename('fullpath')));  % expect_equal

bias = 0x3FFFFFFFFFFFFFFFu64;

% ---- arithmetic, in place ----
x = zeros(1, 3, 'uint64'); y = zeros(1, 3, 'uint64'); z = zeros(1, 3, 'uint64');
morvel_float_ltolv(x, 3.7, 2);
morvel_float_ltolv(y, -5, 2);
expect_equal(x, [0x4000000000000000u64, 0x8000000000000000u64, 0x0u64], 'ltolv 3.7');
% int64 and uint64 values exactly, over the 64-bit range (a double would
% round 2^53 + 1 to 2^53 and hold no 2^63 - 1).
for v = {intmax('int64'), intmin('int64'), int64(9007199254740993), uint64(9007199254740993)}
  got = zeros(1, 3, 'uint64'); want = zeros(1, 3, 'uint64');
  morvel_float_ltolv(got, v{1}, 2);
  morvel_float_etolv(sprintf('%d', v{1}), want, 2);
  expect_equal(got, want, sprintf('ltolv %s(%d)', class(v{1}), v{1}));
end
morvel_float_add(z, x, y, 2);
expect_equal(z, [0xC000000000000000u64, 0x0u64, 0x0u64], 'add 3 + -5');
morvel_float_mul(z, x, y, 2);
expect_equal(z, [0xC000000000000002u64, 0xE000000000000000u64, 0x0u64], 'mul 3 * -5');
morvel_float_sub(z, x, y, 2.9);  % the precision 2.9 is 2
expect_equal(z, [0x4000000000000002u64, 0x0u64, 0x0u64], 'sub 3 - -5');
morvel_float_div(x, x, x, 2);    % in place: z is x
expect_equal(x, [bias, 0x0u64, 0x0u64], 'div x / x');

% A precision of 3.9 is 3: four-word arrays, and word 3 takes part.
a = [bias, 0x0u64, 0x0u64, 0x0u64]; b = [bias - 192, 0x0u64, 0x0u64, 0x0u64]; c = zeros(1, 4, 'uint64');
morvel_float_add(c, a, b, 3.9);
expect_equal(c, [bias, 0x0u64, 0x0u64, 0x1u64], 'add at n = 3.9');

% ---- lt: a 1 x 1 int32, asked for or not ----
pz = zeros(1, 3, 'uint64'); nz = [0x8000000000000000u64, 0x0u64, 0x0u64];
r = morvel_float_lt(nz, pz, 2);
expect_equal(class(r), 'int32', 'lt class'); expect_equal(size(r), [1 1], 'lt size'); expect_equal(r, int32(1), 'lt -0 < +0');
expect_equal(morvel_float_lt(pz, nz, 2), int32(0), 'lt +0 < -0');
morvel_float_lt(nz, pz, 2);
expect_equal(ans, int32(1), 'lt without an output');

% ---- doubles, constants, expressions ----
w = zeros(1, 5, 'uint64');
morvel_float_dtolv(0.1, w, 4);
expect_equal(w, [bias - 4, 0x999999999999A000u64, 0x0u64, 0x0u64, 0x0u64], 'dtolv 0.1');
expect_equal(morvel_float_lvtod(w), 0.1, 'lvtod');
expect_equal(morvel_float_lvtod([bias + 1024, 0x0u64]), Inf, 'lvtod beyond range');
p = zeros(1, 4, 'uint64');
morvel_float_ctolv('pi', p, 3);
expect_equal(p(1:2), [0x4000000000000000u64, 0x921FB54442D18469u64], 'ctolv pi');
e = zeros(1, 4, 'uint64');
morvel_float_etolv('#pi/2', e, 3);
expect_equal(e, [bias, p(2:4)], 'etolv #pi/2');
morvel_float_etolv('1+2*3', e, 3);
expect_equal(e, [0x4000000000000001u64, 0xC000000000000000u64, 0x0u64, 0x0u64], 'etolv 1+2*3');

% A text of 65535 characters is read whole (a longer one is refused).
long_text = ['0', repmat('+1', 1, 32766), '00'];
expect_equal(numel(long_text), 65535, 'long text');
q = zeros(1, 3, 'uint64');
morvel_float_etolv(long_text, q, 2);
v = zeros(1, 3, 'uint64');
morvel_float_ltolv(v, 32765 + 100, 2);
expect_equal(q, v, 'etolv of 65535 characters');

% ---- decimal output ----
ex = zeros(1, 1, 'int64'); d = zeros(1, 5, 'uint64');
morvel_convert_pow(p, ex, d, 3);
control = uint64(5) + bitshift(uint64(20), 16);
expect_equal(morvel_scientific_format(control, d, ex), '3.14159265358979323846e+0', 'scientific pi');
morvel_convert_pow(p, ex, d, 3);
expect_equal(morvel_fixed_format(control, d, ex), '3.14159265358979323846', 'fixed pi');
one = [bitor(bias, 0x8000000000000000u64), 0x0u64, 0x0u64, 0x0u64];
morvel_convert_pow(one, ex, d, 3);
expect_equal(ex, int64(0), 'convert_pow -1 exponent'); expect_equal(d, [0x1u64, 0x0u64, 0x0u64, 0x0u64, 0x0u64], 'convert_pow -1 digits');

% Zero formats as zeros, with the sign the control word gives.
for zero = {zeros(1, 4, 'uint64'), [0x8000000000000000u64, 0x0u64, 0x0u64, 0x0u64]}
  ex = zeros(1, 1, 'int64'); d = zeros(1, 5, 'uint64');
  morvel_convert_pow(zero{1}, ex, d, 3);
  expect_equal(morvel_scientific_format(uint64(5) + bitshift(uint64(4), 16), d, ex), '0.0000e+0', 'scientific 0');
  morvel_convert_pow(zero{1}, ex, d, 3);
  expect_equal(morvel_fixed_format(bitor(uint64(5) + bitshift(uint64(2), 16), 0x8000000000000000u64), d, ex), '-0.00', ...
        'fixed -0');
end
% Precision 1, as the library allows.
ten = zeros(1, 2, 'uint64'); ex = zeros(1, 1, 'int64'); d = zeros(1, 3, 'uint64');
morvel_float_ltolv(ten, 10, 1);
morvel_convert_pow(ten, ex, d, 1);
expect_equal(morvel_scientific_format(uint64(3) + bitshift(uint64(3), 16), d, ex), '1.000e+1', 'convert_pow at n = 1');

% ---- the frame's scalar conversions ----
out = zeros(1, 1, 'uint64');
probes = {'count', 3.9, 0x3u64; 'count', 2^63, 0x8000000000000000u64; 'count', 2^64 - 2048, 0xFFFFFFFFFFFFF800u64;
          'option', 0.5, 0x0u64; 'option', -0.5, 0x0u64; 'option', 1, 0x1u64; 'option', 2, 0x2u64;
          'option', -1, 0xFFFFFFFFFFFFFFFFu64; 'integer', -3.7, 0xFFFFFFFFFFFFFFFDu64};
for k = 1:rows(probes)
  frame_probe(probes{k, 1}, probes{k, 2}, out);
  expect_equal(out, probes{k, 3}, sprintf('%s of %g', probes{k, 1}, probes{k, 2}));
end

% ---- results in fresh arrays ----
% Octave shares a value between variables (and with a literal in a function)
% until one of them is changed by assignment; a gateway writes into the
% storage it is given. Every result array is therefore made fresh with
% zeros(..., 'uint64') where it is used, in every pass of a loop.
function values = passes(count)
  values = zeros(1, count);
  for k = 1:count
    z = zeros(1, 3, 'uint64');
    x = zeros(1, 3, 'uint64');
    morvel_float_ltolv(x, k, 2);
    morvel_float_add(z, x, x, 2);
    values(k) = morvel_float_lvtod(z);
  end
end
expect_equal(passes(3), [2 4 6], 'fresh arrays, first run');
expect_equal(passes(3), [2 4 6], 'fresh arrays, second run');
kept = zeros(1, 3, 'uint64');
fresh = zeros(1, 3, 'uint64');
morvel_float_ltolv(fresh, 9, 2);
expect_equal(kept, zeros(1, 3, 'uint64'), 'another array made by zeros is untouched');
