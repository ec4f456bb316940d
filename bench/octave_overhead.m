% Per-call cost of a gateway in GNU Octave: a loop of morvel_float_add calls
% beside the same loop around an empty statement and around a call of a
% built-in of similar argument count, at n = 2 and n = 64.
%   octave-cli --norc --path build/octave bench/octave_overhead.m
calls = 20000;
printf('%-34s %12s\n', 'loop body', 'us per call');
for n = [2 64]
  x = zeros(1, n + 1, 'uint64'); y = zeros(1, n + 1, 'uint64'); z = zeros(1, n + 1, 'uint64');
  morvel_float_dtolv(pi, x, n);
  morvel_float_dtolv(e, y, n);

  tic;
  for k = 1:calls
  end
  empty = toc;

  tic;
  for k = 1:calls
    bitand(x, y);
  end
  builtin_call = toc;

  tic;
  for k = 1:calls
    morvel_float_add(z, x, y, n);
  end
  gateway = toc;

  printf('%-34s %12.3f\n', sprintf('empty loop (n = %d)', n), 1e6 * empty / calls);
  printf('%-34s %12.3f\n', sprintf('bitand(x, y) (n = %d)', n), 1e6 * (builtin_call - empty) / calls);
  printf('%-34s %12.3f\n', sprintf('morvel_float_add gateway (n = %d)', n), 1e6 * (gateway - empty) / calls);
end
