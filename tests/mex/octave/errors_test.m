% Argument errors are Octave errors with the gateway's identifier, raised
% before anything is written; after each the session computes on.
addpath(fileparts(mfilename('fullpath')));  % expect_error

one = [0x3FFFFFFFFFFFFFFFu64, 0x0u64, 0x0u64];
z = zeros(1, 3, 'uint64');
expect_error('lumval:morvel_float_add:nrhs', @() morvel_float_add(z, one, one));
expect_error('lumval:morvel_float_add:precision', @() morvel_float_add(z, one, one, 0));
expect_error('lumval:morvel_float_add:size', @() morvel_float_add(zeros(1, 2, 'uint64'), one, one, 2));
expect_error('lumval:morvel_float_mul:class', @() morvel_float_mul(z, {1, 2, 3}, one, 2));
expect_error('lumval:morvel_float_div:class', @() morvel_float_div(z, one, sparse([1 2 3]), 2));
expect_error('lumval:morvel_float_lt:size', @() morvel_float_lt(one, zeros(1, 1, 'uint64'), 1));
expect_error('lumval:morvel_float_ltolv:value', @() morvel_float_ltolv(z, 2^63, 2));
expect_error('lumval:morvel_float_lvtod:nrhs', @() morvel_float_lvtod());
expect_error('lumval:morvel_float_ctolv:class', @() morvel_float_ctolv(3, z, 2));
expect_error('lumval:morvel_float_ctolv:precision', @() morvel_float_ctolv('pi', zeros(1, 1100, 'uint64'), 1025));
expect_error('lumval:morvel_float_etolv:nesting', @() morvel_float_etolv([repmat('(', 1, 201) '1' repmat(')', 1, 201)], z, 2));
% Texts the library would not read to the end, or would end the process on.
expect_error('lumval:morvel_float_ctolv:constant', @() morvel_float_ctolv('Pi', z, 2));
expect_error('lumval:morvel_float_etolv:syntax', @() morvel_float_etolv('(1 + 2)', z, 2));
expect_error('lumval:morvel_float_etolv:syntax', @() morvel_float_etolv('(1', z, 2));
expect_error('lumval:morvel_float_etolv:syntax', @() morvel_float_etolv('1 + 2', z, 2));
expect_error('lumval:morvel_float_etolv:syntax', @() morvel_float_etolv('2 3', z, 2));
expect_error('lumval:morvel_float_etolv:syntax', @() morvel_float_etolv(')', z, 2));
expect_error('lumval:morvel_float_etolv:syntax', @() morvel_float_etolv('', z, 2));
expect_error('lumval:morvel_float_etolv:constant', @() morvel_float_etolv('#nosuch', z, 2));
expect_error('lumval:morvel_float_etolv:length', @() morvel_float_etolv([repmat('1+', 1, 40000) '1'], z, 2));
expect_error('lumval:morvel_float_ctolv:length', @() morvel_float_ctolv(repmat('p', 1, 65536), z, 2));
% Precisions whose scratch would overflow the stack.
expect_error('lumval:morvel_float_mul:precision', @() morvel_float_mul(z, one, one, 150000));
expect_error('lumval:morvel_float_div:precision', @() morvel_float_div(z, one, one, 600000));
expect_error('lumval:morvel_convert_pow:infinite', ...
             @() morvel_convert_pow([0x7FFFFFFFFFFFFFFFu64, 0x0u64, 0x0u64], zeros(1, 1, 'int64'), zeros(1, 4, 'uint64'), 2));
expect_error('lumval:morvel_convert_pow:size', @() morvel_convert_pow(one, zeros(1, 1, 'uint64'), z, 2));
expect_error('lumval:morvel_fixed_format:length', ...
             @() morvel_fixed_format(uint64(4) + bitshift(uint64(65532), 16), zeros(1, 4, 'uint64'), int64(0)));
expect_error('lumval:morvel_scientific_format:control', ...
             @() morvel_scientific_format(uint64(0), zeros(1, 4, 'uint64'), int64(0)));

% The digit array sharing storage with the number (written before the number's
% mantissa is read, it would give 4.000... for pi) or with the exponent.
n = 3; p = zeros(1, n + 1, 'uint64'); morvel_float_ctolv('pi', p, n);
d = zeros(1, n + 2, 'uint64'); d(1:n + 1) = p;
expect_error('lumval:morvel_convert_pow:overlap', @() morvel_convert_pow(d, zeros(1, 1, 'int64'), d, n));
ed = zeros(1, n + 2, 'int64');
expect_error('lumval:morvel_convert_pow:overlap', @() morvel_convert_pow(p, ed, ed, n));
% Arrays that cannot hold the words in place: a complex result (Octave hands
% the gateway a copy of its real part, so it would stay zero), a logical one,
% and the words that are not numbers in a class other than int64 or uint64.
zc = complex(zeros(1, 3), zeros(1, 3));
expect_error('lumval:morvel_float_add:class', @() morvel_float_add(zc, one, one, 2));
expect_equal(zc, complex(zeros(1, 3), zeros(1, 3)), 'a complex result untouched');
expect_error('lumval:morvel_float_mul:class', @() morvel_float_mul(false(1, 24), one, one, 2));
expect_error('lumval:morvel_scientific_format:class', ...
             @() morvel_scientific_format(5 + 10*65536, zeros(1, 5, 'uint64'), int64(0)));
expect_error('lumval:morvel_fixed_format:class', ...
             @() morvel_fixed_format(uint64(5) + bitshift(uint64(10), 16), zeros(1, 5, 'uint64'), -1));
expect_error('lumval:morvel_convert_pow:class', @() morvel_convert_pow(one, 0, zeros(1, 4, 'uint64'), 2));

% A gateway without a result asked for one: refused before z is written.
zr = zeros(1, 3, 'uint64');
try
  r = morvel_float_add(zr, one, one, 2);
  error('lumval_test:no_error', 'a result asked of morvel_float_add');
catch err
  expect_equal(err.identifier, 'lumval:morvel_float_add:nlhs', 'result asked of add');
end
expect_equal(zr, zeros(1, 3, 'uint64'), 'z untouched when a result is asked for');
try
  [a, b] = morvel_float_lt(one, one, 2);
  error('lumval_test:no_error', 'two results asked of morvel_float_lt');
catch err
  expect_equal(err.identifier, 'lumval:morvel_float_lt:nlhs', 'two results asked of lt');
end

% Nothing was written by the failed calls.
if ~isequal(z, zeros(1, 3, 'uint64'))
  error('lumval_test:touched', 'a failed call changed its result array');
end

% The message names the argument and what it needs, and says what was passed.
messages = {@() morvel_float_add(z, one, one, 0), 'argument 4 (n) must be a precision of at least 1, got 0';
            @() morvel_float_mul(z, one, one, NaN), 'argument 4 (n) must be a precision from 1 to 18504, got NaN';
            @() morvel_float_mul(z, one, one, -1), 'argument 4 (n) must be a precision from 1 to 18504, got -1';
            @() morvel_float_add(zeros(1, 20, 'uint8'), one, one, 2), ...
            'argument 1 (z) must hold at least 3 words of 64 bits (n+1); it holds 2 words and 4 bytes'};
for k = 1:rows(messages)
  try
    messages{k, 1}();
    error('lumval_test:no_error', 'expected: %s', messages{k, 2});
  catch err
    if ~endsWith(err.message, messages{k, 2})  % after Octave's "<gateway>: "
      error('lumval_test:message', 'unexpected message: %s', err.message);
    end
  end
end
