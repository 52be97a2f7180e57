import { shownText } from '../../format/isolate';

// The line under a roster screen's title: the business's name on one line, cut with an ellipsis
// and whole in its tooltip, then the number of employees, which is never cut.
export function BusinessLine({ name, employees }: { name: string; employees: string }) {
  const text = shownText(name);
  return (
    <p className="muted vm-adminboard__business">
      <bdi className="vm-adminboard__bizname" title={text}>
        {text}
      </bdi>
      <span> · {employees}</span>
    </p>
  );
}
