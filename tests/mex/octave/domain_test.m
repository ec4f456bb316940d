% A domain error inside the library ends octave-cli with status 1 and the
% library's message on standard error.
octave = getenv('LUMVAL_OCTAVE_CLI');
gateways = getenv('LUMVAL_OCTAVE_DIR');
command = sprintf(['%s --norc --no-history --quiet --path %s --eval ', ...
                   '"z = zeros(1, 3, ''uint64''); morvel_float_ctolv(''Pi'', z, 2); disp(''still running'')" 2>&1'], ...
                  octave, gateways);
[status, output] = system(command);
if status ~= 1
  error('lumval_test:status', 'exit status %d, expected 1; output: %s', status, output);
end
if isempty(strfind(output, sprintf('Unkown constant: #Pi\n')))
  error('lumval_test:message', 'the message is missing: %s', output);
end
if ~isempty(strfind(output, 'still running'))
  error('lumval_test:continued', 'the process went on after the domain error');
end
