% lumval from GNU Octave: the MEX gateways at work.
%
% Numbers live in the caller's uint64 arrays (n+1 words for precision n); the
% gateways write their results into them in place, so every result gets an
% array of its own from zeros(..., 'uint64'), made where it is used (never a
% literal or a copy of another variable, which share their storage). A bad
% call raises an error lumval:<gateway>:<what> and changes nothing; the
% session goes on. Decimal text takes two calls:
% morvel_convert_pow splits a number into a decimal exponent and a digit
% array, and a formatter turns them into text under a format control word
% (bits 0-15 the digit-array length n+2, bits 16-31 the decimal places,
% bit 63 a leading minus sign).
1;

function t = decimal(x, n, places, formatter)
  e10 = zeros(1, 1, 'int64');
  digits = zeros(1, n + 2, 'uint64');
  morvel_convert_pow(x, e10, digits, n);
  control = uint64(n + 2) + bitshift(uint64(places), 16);
  if bitand(x(1), 0x8000000000000000u64)
    control = bitor(control, 0x8000000000000000u64);
  end
  t = formatter(control, digits, e10);
end

function x = number(n)
  x = zeros(1, n + 1, 'uint64');
end

n = 6;  % 384 bits below the leading one: about 115 decimal digits

p = number(n);
morvel_float_ctolv('pi', p, n);
e = number(n);
morvel_float_ctolv('e', e, n);

printf('lumval from Octave, precision n = %d words\n\n', n);
printf('pi, 100 digits:\n  %s\n', decimal(p, n, 99, @morvel_fixed_format));
printf('e, 100 digits:\n  %s\n\n', decimal(e, n, 99, @morvel_fixed_format));

s = number(n);
morvel_float_add(s, p, e, n);  % rounded to nearest
q = number(n);
morvel_float_div(q, p, e, n);
printf('pi + e, 50 digits:  %s\n', decimal(s, n, 49, @morvel_scientific_format));
printf('pi / e, 50 digits:  %s\n', decimal(q, n, 49, @morvel_scientific_format));

d = number(n);
morvel_float_sub(d, e, p, n);
printf('e - pi, 50 digits:  %s\n\n', decimal(d, n, 49, @morvel_scientific_format));

x = number(n);
morvel_float_etolv('(1+#pi)/3', x, n);
printf('(1 + pi) / 3 from an expression: %s\n', decimal(x, n, 30, @morvel_fixed_format));
printf('as a double: %.17g\n', morvel_float_lvtod(x));
printf('e < pi ? %d\n', morvel_float_lt(e, p, n));

zero = number(n);
morvel_float_sub(zero, p, p, n);
printf('pi - pi: %s\n', decimal(zero, n, 5, @morvel_scientific_format));
try
  morvel_float_etolv('1 + #Pi', number(n), n);  % a blank and a constant that does not exist
catch err
  printf('refused: %s\n  %s\n', err.identifier, err.message);
end
% Elementary functions: a result, the argument and a work array of the size
% each function states (here 2n+4 words for exp, 4n+8 for sqrt); nothing is
% rounded.
x = number(n);
morvel_float_ltolv(x, 1, n);
ex = number(n);
morvel_float_exp(ex, x, n, zeros(1, 2 * n + 4, 'uint64'));
morvel_float_ltolv(x, 2, n);
root2 = number(n);
morvel_float_sqrt(root2, x, n, zeros(1, 4 * n + 8, 'uint64'));
printf('\nexp(1), 50 digits:  %s\n', decimal(ex, n, 50, @morvel_fixed_format));
printf('sqrt(2), 50 digits: %s\n', decimal(root2, n, 50, @morvel_fixed_format));

% Vectors and matrices are runs of numbers, n+1 words each, back to back. The
% 3 x 3 Hilbert matrix H(i, j) = 1/(i+j-1) from the reciprocals 1, 1/2, ..., 1/5,
% and its square (each product and sum truncated, nothing rounded).
recip = zeros(1, 5 * (n + 1), 'uint64');
morvel_mex_hilb(recip, 5, n);
entry = @(run, k) run((k - 1) * (n + 1) + (1:n + 1));  % number k of a run
H = zeros(1, 9 * (n + 1), 'uint64');
for i = 1:3
  for j = 1:3
    H((3 * (i - 1) + j - 1) * (n + 1) + (1:n + 1)) = entry(recip, i + j - 1);  % symmetric: either layout
  end
end
H2 = zeros(1, 9 * (n + 1), 'uint64');
morvel_mex_mtimes(H2, H, H, 3, 3, 3, n, zeros(1, n + 1, 'uint64'));
printf('\nHilbert matrix H (3 x 3), the diagonal of H*H:\n');
for k = [1 5 9]
  printf('  %s\n', decimal(entry(H2, k), n, 40, @morvel_fixed_format));
end
total = zeros(1, n + 1, 'uint64');
morvel_mex_sum_vector(total, recip, 5, n);
printf('1 + 1/2 + 1/3 + 1/4 + 1/5 = %s\n', decimal(total, n, 40, @morvel_fixed_format));
