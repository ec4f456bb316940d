% to_run(A, w): a matrix of doubles as a row-major run of numbers of
% precision w, in a fresh array.
function r = to_run(A, w)
  r = zeros(1, numel(A) * (w + 1), 'uint64');
  At = A.';
  for k = 1:numel(At)
    x = zeros(1, w + 1, 'uint64');
    morvel_float_dtolv(At(k), x, w);
    r((k - 1) * (w + 1) + (1:w + 1)) = x;
  end
end
