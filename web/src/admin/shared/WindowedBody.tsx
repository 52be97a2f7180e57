import type { ReactNode } from 'react';
import { useRowWindow } from './useRowWindow';

// A table body that draws only the rows near the view once the list is long; `row` renders one
// `<tr data-row={index}>`. Spacer rows keep the table's scroll height.
export function WindowedBody<T>({
  rows,
  columns,
  row,
}: {
  rows: readonly T[];
  columns: number;
  row: (item: T, index: number) => ReactNode;
}) {
  const view = useRowWindow<HTMLTableSectionElement>(rows.length);
  return (
    <tbody ref={view.ref} onFocus={view.onFocus} onBlur={view.onBlur}>
      {view.before > 0 ? <Spacer height={view.before} columns={columns} /> : null}
      {rows.slice(view.start, view.end).map((item, i) => row(item, view.start + i))}
      {view.after > 0 ? <Spacer height={view.after} columns={columns} /> : null}
    </tbody>
  );
}

function Spacer({ height, columns }: { height: number; columns: number }) {
  return (
    <tr aria-hidden="true" className="vm-rows-spacer">
      <td colSpan={columns} style={{ height, padding: 0 }} />
    </tr>
  );
}
